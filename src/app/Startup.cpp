#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/ImportCommand.h"
#include "app/KVAppUnit.h"
#include "app/TerminationSignals.h"
#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "dialogs/KVImportUnit.h"
#include "editors/KVAddUnit.h"
#include "editors/KVEditUnit.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Prompter.h"
#include "platform/ShellLauncher.h"
#include "settings/KVAboutUnit.h"
#include "settings/KVSettingsUnit.h"
#include "settings/SettingsBackend.h"
#include "settings/SystemColors.h"
#include "settings/UserSettingsStore.h"
#include "widgets/MenuIcons.h"
#include "widgets/WidgetPrompter.h"
#include "widgets/WindowPlace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A lock file whose owner cannot be read was left half-written; the process that
// creates a lock writes it at once, so after this long nobody is still writing it.
constexpr qint64 UnreadableLockGraceMs = 2000;

QString withTrailingSeparator(const QString &dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return QDir::toNativeSeparators(path);
}

// What the Add Entry window takes from the main window.
TKVAddForm::Services AddEntryServices(TKVMainForm &mainForm)
{
    TKVAddForm::Services services;
    services.catalogue = &mainForm;
    services.readGameLists = [&mainForm] { mainForm.readGameLists(); };
    // The settings' list colours, system colours as an edit field shows them under the
    // current theme and skin.
    services.listColor = [&mainForm] {
        const QPalette theme = QApplication::palette("QLineEdit");
        return ResolveColor(mainForm.Settings.ListColor, theme)
            .value_or(theme.color(QPalette::Base));
    };
    services.listTextColor = [&mainForm] {
        const QPalette theme = QApplication::palette("QLineEdit");
        return ResolveColor(mainForm.Settings.ListTextColor, theme)
            .value_or(theme.color(QPalette::Text));
    };
    return services;
}

// What the Settings dialog takes from the main window.
TKVSettingsForm::Services SettingsServices(TKVMainForm &mainForm, TKVAddForm &addForm)
{
    TKVSettingsForm::Services services;
    services.settings = &mainForm.Settings;
    services.saveSettings = [&mainForm] { mainForm.SaveSettings(); };
    services.loadSettings = [&mainForm] { mainForm.LoadSettings(); };
    services.addForm = &addForm;
    services.mainWindowIcon = mainForm.windowIcon();
    // The notification-area icon finds a relative file in the program directory.
    services.iconBaseDirectory = mainForm.ProgramDir;
    return services;
}

// What the Edit Gamelists dialog takes from the main window.
TKVEditForm::Services EditGamelistsServices(TKVMainForm &mainForm)
{
    TKVEditForm::Services services;
    services.catalogue = &mainForm;
    services.releaseCatalogue = [&mainForm] { mainForm.catalogueViews().releaseCatalogue(); };
    services.readGameLists = [&mainForm] { mainForm.readGameLists(); };
    // The main window's ListColor and ListTextColor, as the Add Entry window takes them.
    const TKVAddForm::Services add = AddEntryServices(mainForm);
    services.listColor = add.listColor;
    services.listTextColor = add.listTextColor;
    return services;
}

TKVImportForm::Services ImportServices(TKVMainForm &mainForm)
{
    TKVImportForm::Services services;
    services.catalogue = &mainForm;
    services.readGameLists = [&mainForm] { mainForm.readGameLists(); };
    // The bar has a button per category of the root list, after the "Default" button
    // of the root's own games when it has any; a deeper category is shown through the
    // category of the root that holds it.
    services.showCategory = [&mainForm](const QList<int> &path) {
        const TRootList &root = mainForm.rootList();
        int button = 0;
        if (!path.isEmpty() && path.first() < root.Count()) {
            int categories = 0;
            int before = 0;
            for (int i = 0; i < root.Count(); ++i) {
                if (dynamic_cast<const TGameList *>(root.Items(i))) {
                    ++categories;
                    if (i < path.first())
                        ++before;
                }
            }
            button = before + (categories == root.Count() ? 0 : 1);
        }
        mainForm.catalogueViews().reshow(button, -1);
    };
    return services;
}

} // namespace

QString InstanceLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || QDir(dir) == QDir::home())
        dir = QDir::tempPath();
    return QDir(dir).filePath(u"Kelvaro.lock"_s);
}

bool AcquireInstanceLock(QLockFile &lock, Prompter &prompter)
{
    // The lock is held for the whole run, so its age says nothing: only an owner that
    // has ended makes it stale.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;

    if (lock.error() == QLockFile::LockFailedError &&
        !lock.getLockInfo(nullptr, nullptr, nullptr)) {
        // No owner can be read from the file. Removing it cannot take the lock from a
        // live owner: the removal fails while the owner's own lock on the file is held.
        const QDateTime written = QFileInfo(lock.fileName()).lastModified();
        if (written.msecsTo(QDateTime::currentDateTime()) > UnreadableLockGraceMs &&
            lock.removeStaleLockFile() && lock.tryLock(0))
            return true;
    }

    if (lock.error() != QLockFile::LockFailedError) {
        qWarning("Kelvaro: cannot create the lock file %ls; a second Kelvaro will not be "
                 "noticed.",
                 qUtf16Printable(QDir::toNativeSeparators(lock.fileName())));
        return true;
    }

    prompter.message(nullptr, u"Instance control"_s, u"Kelvaro is already running."_s);
    return false;
}

bool IsWritableDirectory(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(u".kelvaro-write-test-XXXXXX"_s));
    return probe.open();
}

QString ResolveProgramDir(const QString &overrideDir, const QString &executableDir,
                          const QString &userDataDir)
{
    QString dir;
    if (!overrideDir.isEmpty())
        dir = overrideDir;
    else if (IsWritableDirectory(executableDir))
        dir = executableDir;
    else
        dir = userDataDir;
    QDir().mkpath(dir);
    return withTrailingSeparator(dir);
}

QString ProgramDirectory()
{
    return ResolveProgramDir(qEnvironmentVariable("KELVARO_PROGRAM_DIR"),
                             QCoreApplication::applicationDirPath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void ConnectQuit(TKVAppForm &appForm, TKVMainForm &mainForm)
{
    appForm.setQuitTasks([&mainForm] { mainForm.QuitTasks(); });
    mainForm.setQuitRequest([&appForm] { appForm.requestQuit(); });
}

// ---- KelvaroProgram ----

KelvaroProgram::KelvaroProgram(Prompter &prompter, ShellLauncher &launcher, StartupOptions options)
    : m_prompter(prompter), m_launcher(launcher), m_options(std::move(options))
{}

KelvaroProgram::~KelvaroProgram() = default;

void KelvaroProgram::exitApplication(int code)
{
    if (m_options.exitApplication)
        m_options.exitApplication(code);
    else
        TKVAppForm::exitLater(code);
}

void KelvaroProgram::created(QWidget &window)
{
    if (m_options.windowCreated)
        m_options.windowCreated(window);
}

void KelvaroProgram::start()
{
    m_appForm = std::make_unique<TKVAppForm>([this](int code) { exitApplication(code); });
    created(*m_appForm);

    TKVMainForm::Setup setup;
    setup.programDir = m_options.programDir;
    setup.startModeOverride = m_options.startModeOverride;
    setup.settings = m_options.settings;
    setup.notificationAreaAvailable = m_options.notificationAreaAvailable;
    setup.holdsInstanceLock = m_options.holdsInstanceLock;
    m_mainForm = std::make_unique<TKVMainForm>(m_prompter, m_launcher, std::move(setup));
    ConnectQuit(*m_appForm, *m_mainForm);
    m_mainForm->setTerminator([this] {
        m_terminateRequested = true;
        exitApplication(1);
    });
    if (m_options.runModal)
        m_mainForm->setModalRunner(m_options.runModal);
    created(*m_mainForm);

    m_addForm = std::make_unique<TKVAddForm>(m_prompter, AddEntryServices(*m_mainForm));
    created(*m_addForm);
    m_aboutForm = std::make_unique<TKVAboutForm>(m_prompter, m_launcher, m_mainForm->VersionText,
                                                 m_mainForm->BuildText);
    created(*m_aboutForm);
    m_settingsForm =
        std::make_unique<TKVSettingsForm>(m_prompter, SettingsServices(*m_mainForm, *m_addForm));
    created(*m_settingsForm);
    m_editForm = std::make_unique<TKVEditForm>(m_prompter, EditGamelistsServices(*m_mainForm));
    m_mainForm->setDialogs(m_addForm.get(), m_aboutForm.get(), m_settingsForm.get(),
                           m_editForm.get());
    created(*m_editForm);
    m_importForm = std::make_unique<TKVImportForm>(m_prompter, ImportServices(*m_mainForm));
    m_mainForm->setImportForm(m_importForm.get());
    created(*m_importForm);

    // The creation of the last window ends the start-up: the first read of the
    // catalogue, then the window as the start mode asks. When the read fails, the
    // window still comes up and the run ends as soon as the event loop starts.
    m_mainForm->readGameLists();
    m_mainForm->ApplyStartMode();
}

// ---- The program ----

int RunKelvaro(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.help || commandLine.version) {
        const QString text = commandLine.help ? CommandLineUsage() : VersionLine();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (commandLine.importInstalled)
        return RunImportInstalled(argc, argv, commandLine.importSources);

    QApplication app(argc, argv);
    InstallWindowPlaceReader(app);
    QApplication::setApplicationName(u"Kelvaro"_s);
    QApplication::setApplicationVersion(QStringLiteral(KELVARO_VERSION));
    // Lets desktops match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVARO_APP_ID));
    QApplication::setWindowIcon(KelvaroIcon());

    WidgetPrompter prompter;
    QLockFile instanceLock(InstanceLockPath());
    if (!AcquireInstanceLock(instanceLock, prompter))
        return 0;

    // Only the application form's quit ends the run; closing or hiding windows does not.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<SettingsBackend> settings = UserSettingsStore();
    StartupOptions options;
    options.programDir = ProgramDirectory();
    options.startModeOverride = commandLine.startMode;
    // The standard error box stands over the main window when no window is active.
    options.windowCreated = [&prompter](QWidget &window) {
        if (auto *mainForm = qobject_cast<TKVMainForm *>(&window))
            prompter.setMainWindow(mainForm);
    };
    const std::unique_ptr<ShellLauncher> launcher = CreateShellLauncher();
    options.settings = settings.get();
    // Without a lock file (none could be made) another Kelvaro may be saving.
    options.holdsInstanceLock = instanceLock.isLocked();
    KelvaroProgram program(prompter, *launcher, std::move(options));

    // A request to terminate (SIGTERM, SIGHUP, SIGINT) is a quit, even while a box or
    // a dialog waits for the user, who may be gone: nothing is shown any more, every
    // open box and dialog is closed as if cancelled, and the quit tasks save the
    // settings. One that comes during the start-up is answered when the start is done.
    bool started = false;
    bool terminationRequested = false;
    QuitOnTerminationSignals(&app, [&] {
        prompter.setUnattended();
        CloseModalWindows();
        if (started)
            program.appForm()->requestQuit();
        else
            terminationRequested = true;
    });
    program.start();
    started = true;

    // The end of the desktop session saves the settings as a quit does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, program.mainForm(),
                     [&program](QSessionManager &) { program.mainForm()->SessionEnding(); });
    // A message box shown during start-up runs an event loop of its own, which may
    // have taken the request to terminate; ask again for the main loop.
    if (program.terminateRequested())
        TKVAppForm::exitLater(1);
    if (terminationRequested)
        program.appForm()->requestQuit();

    bool quitAfterOk = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("KELVARO_QUIT_AFTER_MS", &quitAfterOk);
    if (quitAfterOk && quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, program.appForm(), &TKVAppForm::requestQuit);

    return QApplication::exec();
}

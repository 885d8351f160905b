#include "app/ImportCommand.h"

#include "app/Startup.h"
#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "importers/GameImport.h"
#include "platform/KelvaroError.h"
#include "platform/Prompter.h"
#include "settings/SettingsBackend.h"
#include "settings/SettingsTable.h"
#include "settings/UserSettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void printTo(std::FILE *stream, const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Messages go to the standard error stream; questions are answered "no".
class ConsolePrompter : public Prompter
{
public:
    void message(QObject *, const QString &, const QString &text, Icon) override
    {
        printTo(stderr, u"kelvaro: "_s + text);
    }
    bool question(QObject *, const QString &, const QString &) override { return false; }
    void showError(const QString &text) override { printTo(stderr, u"kelvaro: "_s + text); }
    QString openFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QColor> chooseColor(QObject *, const QColor &) override { return {}; }
};

// The catalogue of the program directory, without windows.
class CommandHost : public CatalogueHost
{
public:
    CommandHost(QString programDir, int autoSort, bool locked)
        : m_root(u"RootList"_s, QString(), programDir + u"Kelvaro.ini"_s),
          m_programDir(std::move(programDir)), m_autoSort(autoSort), m_locked(locked)
    {}

    TRootList &rootList() override { return m_root; }
    QString programDir() const override { return m_programDir; }
    int autoSort() const override { return m_autoSort; }
    Prompter &prompter() override { return m_prompter; }
    QObject *mainForm() override { return &m_owner; }
    QObject *addForm() override { return &m_owner; }
    void rebuildCategoryBar() override {}
    void terminateApplication() override {}
    bool holdsInstanceLock() const override { return m_locked; }

private:
    TRootList m_root;
    QString m_programDir;
    int m_autoSort;
    bool m_locked;
    ConsolePrompter m_prompter;
    QObject m_owner;
};

// The user's AutoSort, read without creating a settings file that is not there.
int userAutoSort()
{
    KelvaroSettings values = DefaultSettings();
    const std::unique_ptr<SettingsBackend> backend = UserSettingsStore();
    if (backend && QFileInfo::exists(backend->location())) {
        if (const std::unique_ptr<SettingsKey> key = backend->open())
            ReadSettings(key.get(), values, {});
    }
    return values.AutoSort;
}

} // namespace

int RunImportInstalled(int argc, char *argv[], const QStringList &sourceWords)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Kelvaro"_s);

    QList<GameSource> sources;
    for (const QString &word : sourceWords) {
        const std::optional<GameSource> source = SourceFromWord(word);
        if (!source) {
            printTo(stderr, u"kelvaro: \"%1\" is no source; the sources are steam, lutris, "
                            u"heroic, desktop and wine."_s.arg(word));
            return 2;
        }
        if (!sources.contains(*source))
            sources.append(*source);
    }
    if (sources.isEmpty())
        sources = QList<GameSource>(AllGameSources.begin(), AllGameSources.end());

    // While Kelvaro runs, its catalogue is its own: nothing is changed.
    ConsolePrompter prompter;
    QLockFile lock(InstanceLockPath());
    if (!AcquireInstanceLock(lock, prompter)) {
        printTo(stderr, u"kelvaro: nothing was imported."_s);
        return 1;
    }

    CommandHost host(ProgramDirectory(), userAutoSort(), lock.isLocked());
    try {
        ListReader().read(host.rootList(), 0, host.programDir());
    } catch (const KelvaroError &error) {
        printTo(stderr, u"kelvaro: "_s + error.message());
        return 1;
    }
    QStringList lines;
    const ImportOutcome outcome =
        ImportInstalledGames(host, sources, ScanPlaces::fromEnvironment(), lines);
    for (const QString &line : std::as_const(lines))
        printTo(stdout, line);
    if (!outcome.saved) {
        printTo(stderr, u"kelvaro: "_s + outcome.error + u"; no list file was changed."_s);
        return 1;
    }
    return 0;
}

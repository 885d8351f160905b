#include "catalogue/GameClasses.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameLaunch.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/TrayMenu.h"
#include "platform/ShellLauncher.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidgetAction>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

using Record = FakeShellLauncher::Record;

// The main window on a catalogue read from disk: the root list with Abe and Zork, and
// the category Shooters, whose list file lies in the folder "lists" and names its
// program files relative to itself.
struct Harness
{
    Harness() : form(prompter, launcher, TKVMainForm::Setup{programDir(), std::nullopt}) {}

    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }
    QString listsDir() const { return QDir::toNativeSeparators(dir.path() + u"/lists/"_s); }

    bool readCatalogue()
    {
        const bool written =
            writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Abe"_s, u"/games/abe/abe"_s, u"/games/abe"_s, u""_s,
                                      u"/games/abe/abe.ico,2"_s) +
                              categorySection(u"Shooters"_s, u"lists/Shooters.ini"_s) +
                              gameSection(u"Zork"_s, u"zork.exe"_s, u""_s, u"-a"_s)) &&
            writeListFile(dir.filePath(u"lists/Shooters.ini"_s),
                          gameSection(u"Doom"_s, u"doom/doom.exe"_s, u"doom"_s, u"-warp 1"_s) +
                              gameSection(u"Quake"_s, u"C:\\Games\\Quake\\quake.exe"_s,
                                          u"C:\\Games\\Quake"_s, u""_s));
        if (!written)
            return false;
        form.readGameLists();
        return prompter.records.isEmpty();
    }

    // Opens the notification-area menu as the icon's right button does.
    bool openTrayMenu()
    {
        form.TrayMenu->popup(QPoint(20, 20));
        return QTest::qWaitFor([this] { return form.TrayMenu->isVisible(); });
    }

    // Shows the category of the button and selects the row.
    bool select(int button, int row)
    {
        form.GameCatToolbar->click(button);
        return form.GameListView->selectRow(row);
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm form;
};

// What a start of the game makes, as the launcher records it.
Record start(const QString &file, const QString &parameters, const QString &directory,
             const QString &base)
{
    return {u"KVMainForm"_s,           u"open"_s, file, parameters, directory,
            ShellLauncher::ShowNormal, base};
}

// One line per request, every field shown, absent values told from empty ones.
QString describe(const Record &r)
{
    const auto optional = [](const std::optional<QString> &value) {
        return value ? u'"' + *value + u'"' : u"(absent)"_s;
    };
    return u"owner=%1 verb=%2 file=\"%3\" parameters=%4 directory=%5 show=%6 base=%7"_s.arg(
        r.owner, r.verb, r.file, optional(r.parameters), optional(r.directory),
        QString::number(r.showCommand), r.baseDirectory);
}

QStringList describe(const QList<Record> &records)
{
    QStringList lines;
    for (const Record &r : records)
        lines.append(describe(r));
    return lines;
}

} // namespace

class TestGameLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parameterText_data();
    void parameterText();
    void gameInfoText_data();
    void gameInfoText();
    void startFromTheWindow_data();
    void startFromTheWindow();
    void nothingSelectedStartsNothing();
    void startFromTheMenuWhileHidden();
    void menuParametersField();
    void menuFieldTextGoesWithTheGameClicked();
    void enterInTheMenuFieldOnlyAcceptsTheText();
    void openGameDirectory();
    void failedStartsAreShown();
    void gameInfo();
};

void TestGameLaunch::parameterText_data()
{
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");

    QTest::newRow("both") << u"-a"_s << u"-b"_s << u"-a -b"_s;
    QTest::newRow("fixed only: one blank after") << u"-a"_s << u""_s << u"-a "_s;
    QTest::newRow("extra only: no leading blank") << u""_s << u"-b"_s << u"-b"_s;
    QTest::newRow("both empty") << u""_s << u""_s << u""_s;
    QTest::newRow("blanks and quotes kept as typed")
        << u"-x \"a b\""_s << u"  'c'  \"d\" "_s << u"-x \"a b\"   'c'  \"d\" "_s;
    QTest::newRow("fixed ending in a blank") << u"-a "_s << u"-b"_s << u"-a  -b"_s;
    QTest::newRow("non-ASCII") << u"-név=Ünnep"_s << u"-語 ✓"_s << u"-név=Ünnep -語 ✓"_s;
}

void TestGameLaunch::parameterText()
{
    QFETCH(QString, fixed);
    QFETCH(QString, extra);
    QFETCH(QString, text);
    QCOMPARE(LaunchParameterText(fixed, extra), text);
}

void TestGameLaunch::gameInfoText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");

    QTest::newRow("all fields")
        << u"Doom"_s << u"C:\\Games\\doom.exe"_s << u"-warp 1"_s << u"C:\\Games\\doom.exe,1"_s
        << u"Name: \t\tDoom\n\rFile: \t\tC:\\Games\\doom.exe\n\rParameters: \t-warp 1\n\r"
           "Icon: \t\tC:\\Games\\doom.exe,1\n\r"_s;
    QTest::newRow("empty fields")
        << u""_s << u""_s << u""_s << u""_s
        << u"Name: \t\t\n\rFile: \t\t\n\rParameters: \t\n\rIcon: \t\t\n\r"_s;
    QTest::newRow("non-ASCII, blanks and quotes as stored")
        << u"Über \"Spiel\""_s << u"/spiele/über spiel"_s << u" -x  'y' "_s << u"DEFAULTCATICON"_s
        << u"Name: \t\tÜber \"Spiel\"\n\rFile: \t\t/spiele/über spiel\n\rParameters: \t -x  'y' "
           u"\n\r"
           "Icon: \t\tDEFAULTCATICON\n\r"_s;
}

void TestGameLaunch::gameInfoText()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, params);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    // The working directory is not shown.
    const TGame game(name, file, u"/not/shown"_s, params, icon);
    QCOMPARE(GameInfoText(game), text);
}

void TestGameLaunch::startFromTheWindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Start button") << u"button"_s;
    QTest::newRow("Start Game command (Ctrl+S)") << u"command"_s;
    QTest::newRow("Enter in the list") << u"enter"_s;
    QTest::newRow("double click") << u"double click"_s;
}

// Each way of starting hands the selected game to the launcher: its file and directory
// as stored, relative ones found in the directory of its list file; the parameter
// text with the field's text as typed.
void TestGameLaunch::startFromTheWindow()
{
    QFETCH(QString, way);
    Harness h;
    QVERIFY(h.readCatalogue());
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    QVERIFY(h.select(1, 0)); // Shooters: Doom
    h.form.GameParametersEdit->setText(u" \"-skill 4\" $HOME"_s);

    if (way == u"button") {
        QTest::mouseClick(h.form.StartButton, Qt::LeftButton);
    } else if (way == u"command") {
        h.form.MenuStartGame->trigger();
    } else if (way == u"enter") {
        QTest::keyClick(h.form.GameListView->activeView(), Qt::Key_Return);
    } else {
        QAbstractItemView *view = h.form.GameListView->activeView();
        const QRect row = view->visualRect(view->model()->index(0, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    }

    QCOMPARE(describe(h.launcher.records),
             QStringList{describe(start(u"doom/doom.exe"_s, u"-warp 1  \"-skill 4\" $HOME"_s,
                                        u"doom"_s, h.listsDir()))});
    // A start that the platform refused and has told the user about itself shows
    // nothing more and changes nothing.
    h.launcher.accept = false;
    h.launcher.records.clear();
    h.form.StartButtonClick();
    QCOMPARE(h.launcher.records.size(), 1);
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(h.form.GameListView->currentRow(), 0);
    QCOMPARE(h.form.GameParametersEdit->text(), u" \"-skill 4\" $HOME"_s);
}

void TestGameLaunch::nothingSelectedStartsNothing()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    QCOMPARE(h.form.GameListView->currentRow(), -1);

    QTest::keyClick(h.form.GameListView->activeView(), Qt::Key_Return);
    QTest::mouseClick(h.form.StartButton, Qt::LeftButton);
    h.form.MenuStartGame->trigger();
    h.form.MenuOpenDir->trigger();
    h.form.MenuInfoClick();
    QVERIFY(!h.form.MenuInfo->isEnabled());
    QVERIFY(h.launcher.records.isEmpty());
    QVERIFY(h.prompter.records.isEmpty());
}

// A game item of the notification-area menu starts its game with the main window's
// parameters field while the window is hidden, and leaves the window hidden.
void TestGameLaunch::startFromTheMenuWhileHidden()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QVERIFY(!h.form.isVisible());
    h.form.GameParametersEdit->setText(u"-b"_s);
    h.form.TrayParametersField->setText(u"not this one"_s);

    const QList<QAction *> items = h.form.TrayMenu->actions();
    QCOMPARE(items.at(2)->text(), u"Zork"_s);
    items.at(2)->trigger();
    // A game of a category, from its submenu.
    QMenu *shooters = items.at(1)->menu();
    QVERIFY(shooters);
    Q_EMIT shooters->aboutToShow();
    shooters->actions().at(1)->trigger();

    QCOMPARE(describe(h.launcher.records),
             (QStringList{describe(start(u"zork.exe"_s, u"-a -b"_s, u""_s, h.programDir())),
                          describe(start(u"C:\\Games\\Quake\\quake.exe"_s, u"-b"_s,
                                         u"C:\\Games\\Quake"_s, h.listsDir()))}));
    QVERIFY(!h.form.isVisible());
    QVERIFY(h.prompter.records.isEmpty());
}

// The menu's field shows the window's text when the menu opens; Enter accepts what was
// typed (and closes the menu), so the next start from the window uses it; Esc drops it.
void TestGameLaunch::menuParametersField()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QMenu *menu = h.form.TrayMenu;
    QLineEdit *field = h.form.TrayParametersField;
    h.form.GameParametersEdit->setText(u"-fast"_s);

    QVERIFY(h.openTrayMenu());
    QCOMPARE(field->text(), u"-fast"_s);
    menu->setActiveAction(h.form.TrayParametersEdit);
    field->setFocus();
    QTest::keyClicks(field, u" \"x y\""_s);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(h.form.GameParametersEdit->text(), u"-fast \"x y\""_s);

    // The window changes its text; the menu shows it the next time it opens, and Esc
    // leaves the window's text alone.
    h.form.GameParametersEdit->setText(u"-slow"_s);
    QVERIFY(h.openTrayMenu());
    QCOMPARE(field->text(), u"-slow"_s);
    menu->setActiveAction(h.form.TrayParametersEdit);
    field->setFocus();
    QTest::keyClicks(field, u" dropped"_s);
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // The field loses the focus as the menu goes, which accepts its text.
    Q_EMIT field->editingFinished();
    QCOMPARE(h.form.GameParametersEdit->text(), u"-slow"_s);

    // Leaving the field in another way accepts it.
    QVERIFY(h.openTrayMenu());
    field->setText(u"-left"_s);
    Q_EMIT field->editingFinished();
    QCOMPARE(h.form.GameParametersEdit->text(), u"-left"_s);
    menu->close();

    QVERIFY(h.select(0, 1)); // Zork
    h.form.StartButtonClick();
    QCOMPARE(h.launcher.records.last().parameters, std::optional<QString>(u"-a -left"_s));
}

// Typed into the menu's field, then a game clicked (the window hidden, as when Kelvaro
// lives in the notification area): the game starts with the typed text, which is the
// window's text from then on, and the field shows it when the menu opens again. The
// same for a game of a submenu.
void TestGameLaunch::menuFieldTextGoesWithTheGameClicked()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QVERIFY(!h.form.isVisible());
    QMenu *menu = h.form.TrayMenu;
    QLineEdit *field = h.form.TrayParametersField;

    QVERIFY(h.openTrayMenu());
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, u"-x"_s);
    QAction *zork = menu->actions().at(2);
    QCOMPARE(zork->text(), u"Zork"_s);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(zork).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(describe(h.launcher.records),
             QStringList{describe(start(u"zork.exe"_s, u"-a -x"_s, u""_s, h.programDir()))});
    QCOMPARE(h.form.GameParametersEdit->text(), u"-x"_s);

    QVERIFY(h.openTrayMenu());
    QCOMPARE(field->text(), u"-x"_s);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, u" -y"_s);
    QMenu *shooters = menu->actions().at(1)->menu();
    QVERIFY(shooters);
    menu->setActiveAction(shooters->menuAction());
    QTRY_VERIFY(shooters->isVisible());
    QAction *doom = shooters->actions().at(0);
    QTest::mouseClick(shooters, Qt::LeftButton, {}, shooters->actionGeometry(doom).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(h.launcher.records.size(), 2);
    QCOMPARE(h.launcher.records.last().file, u"doom/doom.exe"_s);
    QCOMPARE(h.launcher.records.last().parameters, std::optional<QString>(u"-warp 1 -x -y"_s));
    QVERIFY(h.prompter.records.isEmpty());
}

// Enter in the menu's field accepts the text and closes the menu, whatever item was
// under the mouse: no item is highlighted for a second Enter to start.
void TestGameLaunch::enterInTheMenuFieldOnlyAcceptsTheText()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QMenu *menu = h.form.TrayMenu;
    QLineEdit *field = h.form.TrayParametersField;

    QVERIFY(h.openTrayMenu());
    QTest::mouseClick(field, Qt::LeftButton);
    // The mouse has left the menu: no item is the menu's current one.
    menu->setActiveAction(nullptr);
    QTest::keyClicks(field, u"-fast"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(h.form.GameParametersEdit->text(), u"-fast"_s);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(menu->activeAction(), nullptr);
    // A second Enter finds no menu to act on.
    QTest::keyClick(menu, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    QVERIFY(h.launcher.records.isEmpty());
    QVERIFY(!menu->isVisible());
}

// "Open Game Directory" opens the working directory: no parameters and no directory at
// all, shown with SW_SHOW; an empty directory makes a request with an empty file.
void TestGameLaunch::openGameDirectory()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QVERIFY(h.select(1, 0)); // Doom
    h.form.MenuOpenDir->trigger();
    QVERIFY(h.select(0, 1)); // Zork: no directory
    h.form.MenuOpenDir->trigger();

    const Record doom{u"KVMainForm"_s, u"open"_s,           u"doom"_s,   std::nullopt,
                      std::nullopt,    ShellLauncher::Show, h.listsDir()};
    const Record zork{u"KVMainForm"_s, u"open"_s,           u""_s,         std::nullopt,
                      std::nullopt,    ShellLauncher::Show, h.programDir()};
    QCOMPARE(describe(h.launcher.records), (QStringList{describe(doom), describe(zork)}));
    QVERIFY(h.prompter.records.isEmpty());
}

// A game that cannot be started, from the window or from the notification-area menu,
// and a game directory that cannot be opened, each show a box owned by the main window,
// caption "Error", naming the file and the reason; nothing is started anywhere else.
void TestGameLaunch::failedStartsAreShown()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString runner = dir.filePath(u"run"_s);
    QFile script(runner);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$0.started\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Gone"_s, u"gone/game"_s, u"gone"_s, u""_s) +
                              gameSection(u"Lost folder"_s, u"run"_s, u"saves"_s, u"-x"_s)));

    FakePrompter prompter;
    const std::unique_ptr<ShellLauncher> launcher = CreateShellLauncher();
    TKVMainForm form(prompter, *launcher,
                     TKVMainForm::Setup{QDir::toNativeSeparators(dir.path() + u'/'), std::nullopt});
    form.readGameLists();
    QVERIFY(prompter.records.isEmpty());

    const QString missingFile = u"\"%1\" was not found."_s.arg(dir.filePath(u"gone/game"_s));
    const QString missingFolder = u"The working directory \"%1\" of \"%2\" was not found."_s.arg(
        dir.filePath(u"saves"_s), runner);
    QVERIFY(form.GameListView->selectRow(0));
    form.StartButtonClick();
    form.MenuOpenDirClick();
    QVERIFY(form.GameListView->selectRow(1));
    form.StartButtonClick();
    // The menu's items, the window hidden.
    form.TrayMenu->actions().at(1)->trigger();

    QStringList shown;
    for (const FakePrompter::Record &r : std::as_const(prompter.records)) {
        QCOMPARE(r.kind, FakePrompter::Kind::Message);
        shown.append(r.owner + u" | "_s + r.caption + u" | "_s + r.text);
    }
    const QString box = u"KVMainForm | Error | "_s;
    QCOMPARE(shown, (QStringList{box + missingFile,
                                 box + u"\"%1\" was not found."_s.arg(dir.filePath(u"gone"_s)),
                                 box + missingFolder, box + missingFolder}));
    QCOMPARE(prompter.icons, QList<Prompter::Icon>(4, Prompter::Icon::Critical));
    QVERIFY(!QFile::exists(runner + u".started"_s));
    QVERIFY(!QFile::exists(QDir::current().filePath(u"run.started"_s)));
}

void TestGameLaunch::gameInfo()
{
    Harness h;
    QVERIFY(h.readCatalogue());
    QVERIFY(h.select(0, 0)); // Abe
    QVERIFY(h.form.MenuInfo->isEnabled());
    h.form.MenuInfo->trigger();

    QCOMPARE(h.prompter.records.size(), 1);
    const FakePrompter::Record &box = h.prompter.records.first();
    QCOMPARE(box.kind, FakePrompter::Kind::Message);
    QCOMPARE(box.owner, u"KVMainForm"_s);
    QCOMPARE(box.caption, u"Game Info"_s);
    QCOMPARE(box.text, u"Name: \t\tAbe\n\rFile: \t\t/games/abe/abe\n\rParameters: \t\n\r"
                       "Icon: \t\t/games/abe/abe.ico,2\n\r"_s);
    QCOMPARE(h.prompter.icons.first(), Prompter::Icon::None);
    QVERIFY(h.launcher.records.isEmpty());
}

KELVARO_TEST_MAIN(TestGameLaunch)
#include "tst_gamelaunch.moc"

// The Find Game window through the real main window on a catalogue read from its
// program directory: opening it, the keys of its field, Enter starting a game and
// Ctrl+Enter showing one in the main window, the results following the catalogue.

#include "catalogue/GameClasses.h"
#include "dialogs/KVFindUnit.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/CategoryStrip.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

constexpr int ManyCategories = 30;

// Not qWaitForWindowActive, which takes a window for active while its transient
// parent is.
bool waitActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

struct Harness
{
    Harness() : form(prompter, launcher, setup(programDir())) {}

    static TKVMainForm::Setup setup(const QString &programDir)
    {
        TKVMainForm::Setup setup(programDir, std::nullopt);
        // So that the window can go into the notification area.
        setup.notificationAreaAvailable = [] { return true; };
        return setup;
    }

    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Root: the games Abe and Zork, the category Shooters (Doom, Quake and the
    // sub-category Classics with Heretic), 30 small categories and last Zeta, of 100
    // games, whose button does not fit on the bar at the window's design width.
    bool writeCatalogue(const QStringList &extraRootGames = {})
    {
        QStringList root = gameSection(u"Abe"_s, path(u"abe.exe"_s), path(u"abe"_s), u"-fast"_s) +
                           categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
                           gameSection(u"Zork"_s, path(u"zork.exe"_s));
        for (int i = 0; i < ManyCategories; ++i) {
            const QString name = u"Category %1"_s.arg(i);
            root += categorySection(name, u"c%1.ini"_s.arg(i));
            if (!writeListFile(path(u"c%1.ini"_s.arg(i)), gameSection(u"Filler %1"_s.arg(i))))
                return false;
        }
        root += categorySection(u"Zeta"_s, u"Zeta.ini"_s);
        for (const QString &name : extraRootGames)
            root += gameSection(name);
        QStringList zeta;
        for (int i = 0; i < 100; ++i)
            zeta += gameSection(u"Zeta game %1"_s.arg(i, 3, 10, QChar(u'0')), path(u"z.exe"_s));
        return writeListFile(path(u"Kelvaro.ini"_s), root) &&
               writeListFile(path(u"Shooters.ini"_s),
                             gameSection(u"Doom"_s, path(u"doom.exe"_s)) +
                                 gameSection(u"Quake"_s, path(u"quake.exe"_s)) +
                                 categorySection(u"Classics"_s, u"Classics.ini"_s)) &&
               writeListFile(
                   path(u"Classics.ini"_s),
                   gameSection(u"Heretic"_s, path(u"heretic.exe"_s), QString(), u"-skill 3"_s)) &&
               writeListFile(path(u"Zeta.ini"_s), zeta);
    }

    bool showActive()
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &form; });
    }

    // Opens the window from the List menu and types the text into its field.
    TKVFindForm *find(const QString &text)
    {
        form.MenuFindGame->trigger();
        TKVFindForm *window = form.findForm();
        if (!window || !waitActive(window))
            return nullptr;
        QTest::keyClicks(window->FindGameEdit, text);
        return window;
    }

    QString shownList()
    {
        const TGameList *list = form.catalogueViews().ShownList();
        return list ? list->Name : u"none"_s;
    }
    QString selectedGame() const
    {
        const TGame *game = form.GameListView->selectedGame();
        return game ? game->Name : u"none"_s;
    }
    QList<int> pressedButtons() const
    {
        QList<int> pressed;
        for (int i = 0; i < form.GameCatToolbar->buttonCount(); ++i) {
            if (form.GameCatToolbar->button(i)->isChecked())
                pressed << i;
        }
        return pressed;
    }
    bool selectedRowOnScreen() const
    {
        QAbstractItemView *view = form.GameListView->activeView();
        const QRect rect =
            view->visualRect(view->model()->index(form.GameListView->currentRow(), 0));
        return rect.isValid() && view->viewport()->rect().contains(rect);
    }
    QMap<QString, QByteArray> listFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(dir.path()).entryList({u"*.ini"_s}, QDir::Files))
            files.insert(name, readFile(path(name)));
        return files;
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm form;
};

} // namespace

class TestFindGame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openedByCtrlFAndBothMenus();
    void typeAheadOfTheListStillWorks();
    void keysOfTheField();
    void rowsSayWhereTheGamesAre();
    void enterStartsTheGame_data();
    void enterStartsTheGame();
    void ctrlEnterShowsTheGame_data();
    void ctrlEnterShowsTheGame();
    void ctrlEnterBringsBackTheHiddenWindow();
    void resultsFollowTheCatalogue();
};

void TestFindGame::openedByCtrlFAndBothMenus()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    QCOMPARE(h.form.MenuFindGame->text(), u"&Find Game..."_s);
    QCOMPARE(h.form.MenuFindGame->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(h.form.TrayFindGame->text(), u"Find Game..."_s);
    // No other command of the window takes Ctrl+F.
    for (const QAction *action : h.form.findChildren<QAction *>()) {
        if (action != h.form.MenuFindGame)
            QVERIFY2(action->shortcut() != h.form.MenuFindGame->shortcut(),
                     qPrintable(action->objectName()));
    }

    // Ctrl+F from the game list: the window opens with the focus in its empty field,
    // and no results.
    QVERIFY(h.form.GameListView->selectRow(0));
    QTest::keyClick(h.form.GameListView->activeView(), Qt::Key_F, Qt::ControlModifier);
    TKVFindForm *window = h.form.findForm();
    QVERIFY(window);
    QVERIFY(waitActive(window));
    QCOMPARE(window->windowTitle(), u"Find Game"_s);
    QCOMPARE(QApplication::focusWidget(), window->FindGameEdit);
    QCOMPARE(window->resultCount(), 0);
    QTest::keyClicks(window->FindGameEdit, u"zo"_s);
    QCOMPARE(window->resultCount(), 1);

    // Esc closes it; the notification-area menu's item opens it again, the text kept
    // and selected so that typing replaces it.
    QTest::keyClick(window->FindGameEdit, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    h.form.TrayFindGame->trigger();
    QVERIFY(waitActive(window));
    QCOMPARE(window->FindGameEdit->selectedText(), u"zo"_s);
    QCOMPARE(window->resultCount(), 1);
    QTest::keyClicks(window->FindGameEdit, u"quake"_s);
    QCOMPARE(window->FindGameEdit->text(), u"quake"_s);
    QCOMPARE(window->resultGame(0)->Name, u"Quake"_s);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestFindGame::typeAheadOfTheListStillWorks()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    QAbstractItemView *view = h.form.GameListView->activeView();
    view->setFocus();
    QTest::keyClicks(view, u"zo"_s);
    QCOMPARE(h.selectedGame(), u"Zork"_s);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(view, u"a"_s);
    QCOMPARE(h.selectedGame(), u"Abe"_s);
    QVERIFY(!h.form.findForm());
}

void TestFindGame::keysOfTheField()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    TKVFindForm *window = h.find(u"zeta game 00"_s);
    QVERIFY(window);
    QCOMPARE(window->resultCount(), 10);
    // The best match is selected at once; Up and Down move, the focus stays.
    QCOMPARE(window->selectedRow(), 0);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Down);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Down);
    QCOMPARE(window->selectedRow(), 2);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Up);
    QCOMPARE(window->selectedRow(), 1);
    QCOMPARE(window->resultGame(1)->Name, u"Zeta game 001"_s);
    QCOMPARE(QApplication::focusWidget(), window->FindGameEdit);
    QCOMPARE(window->FindGameEdit->text(), u"zeta game 00"_s);
    // Typing on narrows the results and selects the best again.
    QTest::keyClicks(window->FindGameEdit, u"7"_s);
    QCOMPARE(window->resultCount(), 1);
    QCOMPARE(window->selectedRow(), 0);
    // Emptied: nothing is shown, and Enter does nothing.
    window->FindGameEdit->clear();
    QCOMPARE(window->resultCount(), 0);
    QCOMPARE(window->selectedRow(), -1);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Return);
    QVERIFY(window->isVisible());
    QVERIFY(h.launcher.records.isEmpty());
    QTest::keyClick(window->FindGameEdit, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void TestFindGame::rowsSayWhereTheGamesAre()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    TKVFindForm *window = h.find(u"e"_s);
    QVERIFY(window);
    const QAbstractItemModel *model = window->FindGameResults->model();
    QMap<QString, QString> where;
    for (int row = 0; row < model->rowCount(); ++row)
        where.insert(model->index(row, 0).data().toString(),
                     model->index(row, 1).data().toString());
    QCOMPARE(where.value(u"Abe"_s), QString());
    QCOMPARE(where.value(u"Heretic"_s), u"Shooters › Classics (notification-area menu)"_s);
    QCOMPARE(where.value(u"Quake"_s), u"Shooters"_s);
    QCOMPARE(where.value(u"Zeta game 042"_s), u"Zeta"_s);
    QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void TestFindGame::enterStartsTheGame_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("directory");

    QTest::newRow("root list") << u"abe"_s << u"abe.exe"_s << u"-fast -b \"x y\""_s << u"abe"_s;
    QTest::newRow("top-level category")
        << u"quake"_s << u"quake.exe"_s << u"-b \"x y\""_s << QString();
    QTest::newRow("nested category")
        << u"heretic"_s << u"heretic.exe"_s << u"-skill 3 -b \"x y\""_s << QString();
    QTest::newRow("category behind the overflow menu")
        << u"zeta game 099"_s << u"z.exe"_s << u"-b \"x y\""_s << QString();
}

void TestFindGame::enterStartsTheGame()
{
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(QString, directory);

    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    h.form.GameParametersEdit->setText(u"-b \"x y\""_s);
    TKVFindForm *window = h.find(typed);
    QVERIFY(window);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Return);

    QVERIFY(!window->isVisible());
    QCOMPARE(h.launcher.records.size(), 1);
    const FakeShellLauncher::Record started = h.launcher.records.first();
    QCOMPARE(started.owner, u"KVMainForm"_s);
    QCOMPARE(started.verb, u"open"_s);
    QCOMPARE(started.file, h.path(file));
    QCOMPARE(started.parameters, std::optional<QString>(parameters));
    QCOMPARE(started.directory,
             std::optional<QString>(directory.isEmpty() ? QString() : h.path(directory)));
    QCOMPARE(started.showCommand, 1);
    // Started as the Start button starts the same game: the same request.
    if (typed == u"abe"_s) {
        QVERIFY(h.form.GameListView->selectRow(0));
        h.form.StartButton->click();
        QCOMPARE(h.launcher.records.size(), 2);
        const FakeShellLauncher::Record &button = h.launcher.records.last();
        QCOMPARE(button.file, started.file);
        QCOMPARE(button.parameters, started.parameters);
        QCOMPARE(button.directory, started.directory);
        QCOMPARE(button.baseDirectory, started.baseDirectory);
    }
    // The main window shows what it showed.
    QCOMPARE(h.shownList(), u"RootList"_s);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestFindGame::ctrlEnterShowsTheGame_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("list");  // shown afterwards; empty: nothing changes
    QTest::addColumn<int>("button");    // pressed afterwards
    QTest::addColumn<QString>("game");  // selected afterwards
    QTest::addColumn<bool>("overflow"); // the button is behind the overflow menu

    QTest::newRow("root list") << u"zork"_s << u"RootList"_s << 0 << u"Zork"_s << false;
    QTest::newRow("top-level category") << u"quake"_s << u"Shooters"_s << 1 << u"Quake"_s << false;
    QTest::newRow("category behind the overflow menu")
        << u"zeta game 099"_s << u"Zeta"_s << ManyCategories + 2 << u"Zeta game 099"_s << true;
    QTest::newRow("nested category") << u"heretic"_s << QString() << 0 << QString() << false;
}

void TestFindGame::ctrlEnterShowsTheGame()
{
    QFETCH(QString, typed);
    QFETCH(QString, list);
    QFETCH(int, button);
    QFETCH(QString, game);
    QFETCH(bool, overflow);

    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    TCategoryBar *bar = h.form.GameCatToolbar;
    QCOMPARE(bar->buttonCount(), ManyCategories + 3);
    QCOMPARE(bar->button(ManyCategories + 2)->text(), u"Zeta"_s);
    QVERIFY(bar->shownButtonCount() < ManyCategories + 2);
    // Something else shown before: the second category, its game selected.
    QVERIFY(bar->click(2));
    QVERIFY(h.form.GameListView->selectRow(0));
    const auto files = h.listFiles();

    TKVFindForm *window = h.find(typed);
    QVERIFY(window);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Return, Qt::ControlModifier);

    if (list.isEmpty()) {
        // A game of a sub-category: the window stays, the main window is unchanged,
        // and the window says where the game is.
        QVERIFY(window->isVisible());
        QVERIFY(!window->canShowInMainWindow(window->selectedRow()));
        QVERIFY2(window->FindGameHint->text().contains(u"notification-area menu"_s),
                 qPrintable(window->FindGameHint->text()));
        QCOMPARE(h.shownList(), u"Category 0"_s);
        QCOMPARE(h.pressedButtons(), QList<int>{2});
        QCOMPARE(h.selectedGame(), u"Filler 0"_s);
    } else {
        QVERIFY(!window->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &h.form);
        QCOMPARE(h.shownList(), list);
        QCOMPARE(h.form.catalogueViews().ShownButtonIndex(), button);
        QCOMPARE(h.pressedButtons(), QList<int>{button});
        QCOMPARE(h.selectedGame(), game);
        QCOMPARE(QApplication::focusWidget(), h.form.GameListView->activeView());
        QVERIFY(h.selectedRowOnScreen());
        // A category behind the overflow menu: the overflow button shows it pressed.
        QCOMPARE(bar->buttonWidget(button)->isVisible(), !overflow);
        auto *more = qobject_cast<CategoryOverflowButton *>(bar->overflowButton());
        QVERIFY(more);
        QCOMPARE(more->offersPressedButton(), overflow);
        // And it stays in view once the list has laid out its rows.
        QTest::qWait(100);
        QVERIFY(h.selectedRowOnScreen());
    }
    // Nothing was started, and nothing written.
    QVERIFY(h.launcher.records.isEmpty());
    QCOMPARE(h.listFiles(), files);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestFindGame::ctrlEnterBringsBackTheHiddenWindow()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    // Into the notification area; the menu there opens the window.
    h.form.MenuMintotrayClick();
    QTRY_VERIFY(!h.form.isVisible());
    h.form.TrayFindGame->trigger();
    TKVFindForm *window = h.form.findForm();
    QVERIFY(window);
    QVERIFY(waitActive(window));
    QTest::keyClicks(window->FindGameEdit, u"quake"_s);
    QTest::keyClick(window->FindGameEdit, Qt::Key_Return, Qt::ControlModifier);

    QTRY_VERIFY(h.form.isVisible());
    QVERIFY(!h.form.isMinimized());
    QVERIFY(!h.form.TrayRestore->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &h.form);
    QCOMPARE(h.shownList(), u"Shooters"_s);
    QCOMPARE(h.selectedGame(), u"Quake"_s);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestFindGame::resultsFollowTheCatalogue()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    TKVFindForm *window = h.find(u"my"_s);
    QVERIFY(window);
    QCOMPARE(window->resultCount(), 0);

    // Read again (F5): the text is searched again in what was read.
    QVERIFY(h.writeCatalogue({u"Myst"_s, u"Riven Myst II"_s}));
    h.form.MenuReread->trigger();
    QCOMPARE(window->resultCount(), 2);
    QCOMPARE(window->resultGame(0)->Name, u"Myst"_s);
    QCOMPARE(window->resultGame(1)->Name, u"Riven Myst II"_s);
    QCOMPARE(window->selectedRow(), 0);

    // Renamed in place in the main window: the results follow the new name.
    QVERIFY(h.form.GameListView->selectRow(2));
    QCOMPARE(h.selectedGame(), u"Myst"_s);
    h.form.GameListViewEdited(2, u"Mystery"_s);
    QCOMPARE(window->resultCount(), 2);
    QCOMPARE(window->resultGame(0)->Name, u"Mystery"_s);

    // Closed, the window keeps its results; a re-read while it is closed lets go of
    // them at once and finds them anew once the program is idle, for the next opening.
    QTest::keyClick(window->FindGameEdit, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->resultCount(), 2);
    QVERIFY(h.writeCatalogue({u"Myst"_s, u"Riven Myst II"_s, u"Myst III"_s}));
    h.form.MenuReread->trigger();
    QCOMPARE(window->resultCount(), 0);
    QTRY_COMPARE(window->resultCount(), 3);
    h.form.MenuFindGame->trigger();
    QVERIFY(waitActive(window));
    QCOMPARE(window->resultCount(), 3);
    QCOMPARE(window->FindGameEdit->text(), u"my"_s);
    QCOMPARE(window->resultGame(1)->Name, u"Myst III"_s);
    QVERIFY(h.prompter.records.isEmpty());
}

KELVARO_TEST_MAIN(TestFindGame)
#include "tst_findgame.moc"

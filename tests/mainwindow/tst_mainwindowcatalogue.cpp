// The main window showing a catalogue read from its program directory: the category
// bar, the game list and the list's commands as the window connects them.

#include "catalogue/GameClasses.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/TrayMenu.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/PopupDriver.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// Each test builds its own Harness, so each gets a fresh temporary program directory and fresh
// fakes. Fields are built in declaration order, so dir, prompter and launcher exist before form's
// constructor reads them, and form, declared last, is destroyed first, while the fakes it was
// given still exist. Moving form above them would hand it unbuilt members.
struct Harness
{
    // The form is built before any catalogue file is written, so tests write their files first and
    // then call readGameLists themselves.
    Harness() : form(prompter, launcher, TKVMainForm::Setup{programDir(), std::nullopt}) {}

    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Kelvaro.ini: two games and two categories, one of them with games of its own.
    bool writeCatalogue(const QStringList &extraRootGames = {})
    {
        // Games and categories are interleaved in the root file (Abe, Shooters, Zork, Racing). The
        // tests expect them split apart: buttons Default, Shooters, Racing and rows Abe, Zork.
        // Extra games are appended after Racing and have no exe path.
        QStringList root = gameSection(u"Abe"_s, path(u"abe.exe"_s)) +
                           categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
                           gameSection(u"Zork"_s, path(u"zork.exe"_s)) +
                           categorySection(u"Racing"_s, u"Racing.ini"_s);
        for (const QString &name : extraRootGames)
            root += gameSection(name);
        // The && chain stops at the first failed write. Racing.ini is written empty so that the
        // category exists with no games, which describe() shows as "Racing[]".
        return writeListFile(path(u"Kelvaro.ini"_s), root) &&
               writeListFile(path(u"Shooters.ini"_s),
                             gameSection(u"Doom"_s) + gameSection(u"Quake"_s)) &&
               writeListFile(path(u"Racing.ini"_s), {});
    }

    // A root of one game and `count` categories of one game each.
    bool writeManyCategories(int count)
    {
        QStringList root = gameSection(u"Abe"_s);
        // Category i is stored in ci.ini and holds the single game "Category i game".
        // Harness::category() relies on exactly these names.
        for (int i = 0; i < count; ++i) {
            const QString name = u"Category %1"_s.arg(i);
            root += categorySection(name, u"c%1.ini"_s.arg(i));
            // Returns false at the first failed category file, so the root is written only when
            // every file it names exists.
            if (!writeListFile(path(u"c%1.ini"_s.arg(i)), gameSection(name + u" game"_s)))
                return false;
        }
        return writeListFile(path(u"Kelvaro.ini"_s), root);
    }

    // A root of one game and the category "Many" of `count` games.
    bool writeLongCategory(int count)
    {
        QStringList games;
        for (int i = 0; i < count; ++i)
            games += gameSection(u"Game %1"_s.arg(i, 4, 10, QChar(u'0')), path(u"g.exe"_s));
        return writeListFile(path(u"Kelvaro.ini"_s),
                             gameSection(u"Abe"_s) + categorySection(u"Many"_s, u"Many.ini"_s)) &&
               writeListFile(path(u"Many.ini"_s), games);
    }

    // Key clicks and focus changes in the tests only reach the form while it is the active window.
    bool showActive()
    {
        form.show();
        form.activateWindow();
        // Not qWaitForWindowActive: it takes the window for active while a closed menu of
        // it still is, which the offscreen platform leaves so.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &form; });
    }

    // What the category bar's button at the position shows: "<list>: <rows>".
    QString shownCategory()
    {
        // ShownList may be null, which is reported as "none". With the root shown, the result is
        // e.g. "RootList: Abe, Zork".
        const TGameList *list = form.catalogueViews().ShownList();
        return (list ? list->Name : u"none"_s) + u": "_s + rows().join(u", "_s);
    }
    static QString category(int index)
    {
        // Index 0 is the root list built by writeManyCategories. Index k is the category written
        // as number k - 1, so category(3) gives "Category 2: Category 2 game".
        return index == 0 ? u"RootList: Abe"_s : u"Category %1: Category %1 game"_s.arg(index - 1);
    }
    // The controls around the category bar, where the window shows them.
    QList<QRect> layout() const
    {
        // Each rectangle is mapped into the form's coordinates, so comparing two layouts shows
        // whether any of these controls moved or changed size.
        const QList<const QWidget *> widgets{form.GameCatToolbar, form.StartButton,
                                             form.GameParametersEdit, form.GameListView};
        QList<QRect> result;
        for (const QWidget *widget : widgets)
            result << QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
        return result;
    }

    QStringList buttons() const
    {
        QStringList result;
        // Takes the text of every button, including the ones hidden behind the overflow button.
        for (int i = 0; i < form.GameCatToolbar->buttonCount(); ++i)
            result << form.GameCatToolbar->button(i)->text();
        return result;
    }
    QStringList rows() const
    {
        QStringList result;
        // Reads column 0 of the form's model, whichever view mode is showing it.
        const TGameListModel *model = form.GameListView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data().toString();
        return result;
    }
    QStringList rootOnDisk() const
    {
        // Reads the files again into a separate host, so the result shows what was written to
        // disk, not what the form holds in memory.
        FakeCatalogueHost disk(programDir());
        ReadGameLists(disk);
        // describe() puts a category's games in brackets and also joins them with ", ". Splitting
        // therefore cuts inside the brackets: Shooters with Doom and Quake becomes "Shooters[Doom"
        // and "Quake]".
        return describe(disk.root).split(u", "_s);
    }
    // The view of the current view mode. Keys and visual rectangles must go to this view, not to
    // the wrapper.
    QAbstractItemView *view() const { return form.GameListView->activeView(); }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm form;
};

} // namespace

class TestMainWindowCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readShowsTheCatalogue();
    void rereadWithF5();
    void removeAsksAndRemoves_data();
    void removeAsksAndRemoves();
    void renameTakesCtrlDel_data();
    void renameTakesCtrlDel();
    void failingRenameShowsTheError();
    void everyCategoryCanBeShownWithTheMouse();
    void everyCategoryCanBeShownWithTheKeyboard();
    void reselectedRowIsScrolledIntoView_data();
    void reselectedRowIsScrolledIntoView();
};

void TestMainWindowCatalogue::readShowsTheCatalogue()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();

    // The root list always gets the first button, "Default". Categories follow in file order, and
    // Racing appears even though it has no games.
    QCOMPARE(h.buttons(), QStringList({u"Default"_s, u"Shooters"_s, u"Racing"_s}));
    QVERIFY(h.form.GameCatToolbar->button(0)->isChecked());
    QCOMPARE(h.form.catalogueViews().ShownList(), h.form.RootList.get());
    QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Zork"_s}));
    // The notification-area menu lists the catalogue before its fixed items.
    const QList<QAction *> trayItems = h.form.TrayMenu->actions();
    // The four catalogue items are Abe, Shooters, Zork and Racing. A category such as Shooters is
    // given a submenu.
    QCOMPARE(trayItems.size(), 4 + TrayFixedItemCount);
    QCOMPARE(trayItems.at(1)->text(), u"Shooters"_s);
    QVERIFY(trayItems.at(1)->menu());

    // A category's button shows its games, in the window's view mode.
    h.form.MenuViewDetails->trigger();
    h.form.GameCatToolbar->click(1);
    QCOMPARE(h.rows(), QStringList({u"Doom"_s, u"Quake"_s}));
    QCOMPARE(h.form.GameListView->viewMode(), 2);
    QVERIFY(h.form.PopupDetails->isChecked());

    // Selecting a game fills the status box and enables its commands.
    h.form.GameCatToolbar->click(0);
    // Switching lists leaves nothing selected, so the remove command starts disabled.
    QVERIFY(!h.form.MenuRemoveSelGame->isEnabled());
    QVERIFY(h.form.GameListView->selectRow(1));
    // Row 1 is Zork. zork.exe is never created, so the status line reads File not found.
    QCOMPARE(h.form.GameStatusListBox->item(0)->text(), u"Game-exe: "_s + h.path(u"zork.exe"_s));
    QCOMPARE(h.form.GameStatusListBox->item(1)->text(), u"Status: File not found"_s);
    QVERIFY(h.form.MenuRemoveSelGame->isEnabled());
    QVERIFY(h.form.PopupRemoveSelGame->isEnabled());
    QVERIFY(h.form.MenuInfo->isEnabled());
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainWindowCatalogue::rereadWithF5()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    h.form.GameCatToolbar->click(1);
    QCOMPARE(h.rows(), QStringList({u"Doom"_s, u"Quake"_s}));
    // The files change after the read. The form keeps showing the old lists until F5 reads them
    // again.
    QVERIFY(h.writeCatalogue({u"Myst"_s}));

    QTest::keyClick(h.view(), Qt::Key_F5);
    // Read again; the bar's first button is shown, not the category shown before.
    QCOMPARE(h.form.catalogueViews().ShownButtonIndex(), 0);
    QVERIFY(h.form.GameCatToolbar->button(0)->isChecked());
    // Myst was appended after Racing in the root file, so it becomes the third row.
    QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Zork"_s, u"Myst"_s}));
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainWindowCatalogue::removeAsksAndRemoves_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // Only the key path is also tested with No. The menu paths are assumed to share the same
    // confirmation.
    QTest::newRow("Ctrl+Del, Yes") << u"key"_s << true;
    QTest::newRow("Ctrl+Del, No") << u"key"_s << false;
    QTest::newRow("List menu, Yes") << u"menu"_s << true;
    QTest::newRow("pop-up menu, Yes") << u"popup"_s << true;
}

void TestMainWindowCatalogue::removeAsksAndRemoves()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    QVERIFY(h.form.GameListView->selectRow(1));
    // Queues the answer for the single question that is expected.
    h.prompter.questionAnswers = {answer};

    if (how == u"key"_s)
        QTest::keyClick(h.view(), Qt::Key_Delete, Qt::ControlModifier);
    else if (how == u"menu"_s)
        h.form.MenuRemoveSelGame->trigger();
    else
        h.form.PopupRemoveSelGame->trigger();

    // Every path asks exactly one question, owned by the main form and naming the selected game.
    QCOMPARE(h.prompter.records.size(), 1);
    QCOMPARE(h.prompter.records[0].kind, FakePrompter::Kind::Question);
    QCOMPARE(h.prompter.records[0].owner, u"KVMainForm"_s);
    QCOMPARE(h.prompter.records[0].caption, u"Are you sure?"_s);
    QCOMPARE(h.prompter.records[0].text, u"Delete Zork?"_s);
    if (answer) {
        // Yes takes Zork out of both the file and the shown rows. No leaves the file in its
        // original order: Abe, Shooters, Zork, Racing.
        QCOMPARE(h.rootOnDisk(),
                 QStringList({u"Abe"_s, u"Shooters[Doom"_s, u"Quake]"_s, u"Racing[]"_s}));
        QCOMPARE(h.rows(), QStringList({u"Abe"_s}));
    } else {
        QCOMPARE(h.rootOnDisk(), QStringList({u"Abe"_s, u"Shooters[Doom"_s, u"Quake]"_s, u"Zork"_s,
                                              u"Racing[]"_s}));
        QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Zork"_s}));
    }
}

void TestMainWindowCatalogue::renameTakesCtrlDel_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainWindowCatalogue::renameTakesCtrlDel()
{
    QFETCH(bool, accept);
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    const QKeySequence ctrlDel(Qt::CTRL | Qt::Key_Delete);
    // Before editing, Ctrl+Del is the remove command's shortcut.
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), ctrlDel);

    QVERIFY(h.form.GameListView->selectRow(0));
    QTest::keyClick(h.view(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // While the name editor is open, the shortcut is cleared so that Ctrl+Del reaches the editor
    // instead of removing a game.
    QVERIFY(h.form.MenuRemoveSelGame->shortcut().isEmpty());
    // Ctrl+Del deletes a word of the name; no game is removed.
    editor->setText(u"Abe Odd"_s);
    // The cursor sits after "Abe ", so Ctrl+Del deletes the word "Odd" and leaves "Abe ".
    editor->setCursorPosition(4);
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(editor->text(), u"Abe "_s);
    QVERIFY(h.prompter.records.isEmpty());
    // Five pieces means the file is untouched: Abe, "Shooters[Doom", "Quake]", Zork and
    // "Racing[]".
    QCOMPARE(h.rootOnDisk().size(), 5);

    // Return commits the edit and Escape cancels it. The editor may close after the key event has
    // returned, hence QTRY.
    QTest::keyClick(editor, accept ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(!h.form.GameListView->isEditing());
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), ctrlDel);
    // An accepted name keeps its trailing space; it is not trimmed before saving.
    const QString name = accept ? u"Abe "_s : u"Abe"_s;
    QCOMPARE(h.rootOnDisk().first(), name);
    QCOMPARE(h.rows().first(), name);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainWindowCatalogue::failingRenameShowsTheError()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.showActive());
    // The root's file can no longer be written.
    h.form.RootList->FileName = h.path(u"missing/Kelvaro.ini"_s);
    // The real file is snapshotted to show that the failed save leaves it unchanged.
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));

    QVERIFY(h.form.GameListView->selectRow(1));
    QTest::keyClick(h.view(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(u"Zork II"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!h.form.GameListView->isEditing());

    // The catalogue's lock file cannot be made there either: that is told first.
    QCOMPARE(h.prompter.records.size(), 2);
    QCOMPARE(h.prompter.records[0].caption, u"Warning"_s);
    QCOMPARE(h.prompter.records[1].kind, FakePrompter::Kind::Error);
    QVERIFY2(h.prompter.records[1].text.startsWith(u"Unable to write to"_s),
             qPrintable(h.prompter.records[1].text));
    // The new name stays in memory and in the list; the file is as it was.
    QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Zork II"_s}));
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    // The remove shortcut is restored even when saving the rename fails.
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The window goes on: the next command works.
    h.form.RootList->FileName = h.path(u"Kelvaro.ini"_s);
    h.form.MenuReread->trigger();
    QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Zork"_s}));
}

void TestMainWindowCatalogue::everyCategoryCanBeShownWithTheMouse()
{
    Harness h;
    QVERIFY(h.writeManyCategories(50));
    h.form.readGameLists();
    QVERIFY(h.showActive());
    // At the window's design width.
    QVERIFY2(h.form.width() < 300, qPrintable(QString::number(h.form.width())));
    TCategoryBar *bar = h.form.GameCatToolbar;
    // 51 buttons: Default plus the 50 categories.
    QCOMPARE(bar->buttonCount(), 51);
    const int shown = bar->shownButtonCount();
    // At this width some buttons fit and some do not, so both paths below are exercised.
    QVERIFY2(shown >= 1 && shown < 51, qPrintable(QString::number(shown)));
    QVERIFY(bar->overflowButton()->isVisible());
    const QList<QRect> layout = h.layout();

    // Default, pressed at first, comes last: a click on it now would release it.
    QList<int> order;
    // Visits buttons 1 to 50 and then 0, since 51 % 51 is 0.
    for (int i = 1; i <= 51; ++i)
        order << i % 51;
    for (const int i : order) {
        // Buttons that fit are clicked directly. The rest are reached through the overflow
        // button's menu.
        if (i < shown) {
            QVERIFY(bar->buttonWidget(i)->isVisible());
            QTest::mouseClick(bar->buttonWidget(i), Qt::LeftButton);
        } else {
            QVERIFY(!bar->buttonWidget(i)->isVisible());
            QStringList offered;
            QList<QRect> layoutWhileOpen;
            // onNextPopup runs the handler once the menu is open. The menu lists hidden buttons
            // starting at index shown, so button i is item i - shown: with shown = 5, button 7 is
            // item 2.
            onNextPopup([&](QMenu &menu) {
                offered = describeItems(menu);
                layoutWhileOpen = h.layout();
                clickItem(menu, i - shown);
            });
            QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
            // The menu's choice takes effect after the click returns, hence the wait.
            QTRY_COMPARE(h.form.catalogueViews().ShownButtonIndex(), i);
            // The menu offers the buttons that do not fit, the pressed one ticked; the
            // window does not move while it is open.
            QCOMPARE(offered.size(), 51 - shown);
            // The first item is button shown, that is "Category shown - 1". It is ticked only when
            // the previous pass pressed that button: with shown = 5, when i is 6.
            QCOMPARE(offered.first(), u"Category %1"_s.arg(shown - 1) +
                                          (i - 1 == shown ? u" (checked)"_s : QString()));
            QCOMPARE(layoutWhileOpen, layout);
        }
        QCOMPARE(h.form.catalogueViews().ShownButtonIndex(), i);
        QCOMPARE(h.shownCategory(), Harness::category(i));
        // Exactly one button, the one just chosen, is checked.
        for (int b = 0; b < 51; ++b)
            QVERIFY2(bar->button(b)->isChecked() == (b == i), qPrintable(u"%1 %2"_s.arg(i).arg(b)));
        // Pressing any button, visible or hidden, leaves the surrounding controls where they were.
        QCOMPARE(h.layout(), layout);
    }
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainWindowCatalogue::everyCategoryCanBeShownWithTheKeyboard()
{
    Harness h;
    QVERIFY(h.writeManyCategories(50));
    h.form.readGameLists();
    QVERIFY(h.showActive());
    TCategoryBar *bar = h.form.GameCatToolbar;
    const int shown = bar->shownButtonCount();
    QVERIFY(shown < 51);

    // Tab from the Start button reaches the bar at its pressed button.
    h.form.StartButton->setFocus();
    // Default is checked after reading, so Tab lands on button 0.
    QTest::keyClick(h.form.StartButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bar->buttonWidget(0));
    // The buttons on the bar, one after the other, with the arrow keys and Space.
    for (int i = 1; i < shown; ++i) {
        // Right only moves the focus. Space presses the focused button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(h.shownCategory(), Harness::category(i));
    }
    // The others through the overflow button's menu.
    for (int i = shown; i < 51; ++i) {
        // Closing the previous menu can leave the window inactive, so the window is activated
        // again before each pass.
        QVERIFY(h.showActive());
        bar->buttonWidget(0)->setFocus();
        // End moves the focus past the last visible button to the overflow button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), bar->overflowButton());
        onNextPopup([&](QMenu &menu) {
            // Presses Down i - shown + 1 times. When i equals shown, one Down reaches the first
            // item.
            for (int down = shown; down <= i; ++down)
                QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        // Return on the overflow button opens its menu, which runs the handler above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(h.shownCategory(), Harness::category(i));
    }

    // Ctrl+PgDown and Ctrl+PgUp from the game list go round all of them.
    QVERIFY(h.showActive());
    bar->click(0);
    h.view()->setFocus();
    // Starting from Default, 51 presses of Ctrl+PgDown visit 1 to 50 and then wrap around to 0.
    for (int i = 1; i <= 51; ++i) {
        QTest::keyClick(h.view(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(h.shownCategory(), Harness::category(i % 51));
    }
    // From Default, Ctrl+PgUp wraps back to the last category, number 50.
    QTest::keyClick(h.view(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(h.shownCategory(), Harness::category(50));
    QVERIFY(bar->button(50)->isChecked());
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainWindowCatalogue::reselectedRowIsScrolledIntoView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row"); // selected for the command, and again after it
    QTest::addColumn<QString>("name");

    const QString modes[] = {u"icons"_s, u"list"_s, u"details"_s};
    // Six rows: each of the three modes, passed by index to PopupListChangeClick, with a rename
    // and a remove. The mode names are only row labels.
    for (int mode = 0; mode < 3; ++mode) {
        QTest::addRow("%s, last row renamed", qPrintable(modes[mode]))
            << mode << u"rename"_s << 2999 << u"Zzz renamed"_s;
        QTest::addRow("%s, row before the last removed", qPrintable(modes[mode]))
            << mode << u"remove"_s << 2998 << u"Game 2999"_s;
    }
}

void TestMainWindowCatalogue::reselectedRowIsScrolledIntoView()
{
    QFETCH(int, mode);
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(QString, name);

    Harness h;
    QVERIFY(h.writeLongCategory(3000));
    h.form.readGameLists();
    QVERIFY(h.showActive());
    // At this size the 3000 rows cannot all be shown, so the reselected row must be scrolled to.
    h.form.resize(400, 500);
    h.form.catalogueViews().PopupListChangeClick(mode);
    // Button 1 is the "Many" category. The view mode is set before switching to it.
    h.form.GameCatToolbar->click(1);
    QCOMPARE(h.form.GameListView->model()->rowCount(), 3000);
    QVERIFY(h.form.GameListView->selectRow(row));

    const auto isOnScreen = [&] {
        QAbstractItemView *view = h.view();
        const QModelIndex index = view->model()->index(h.form.GameListView->currentRow(), 0);
        const QRect rect = view->visualRect(index);
        return rect.isValid() && view->viewport()->rect().contains(rect);
    };
    // Selecting a row first scrolls it into view, so any later miss comes from the command.
    QVERIFY(isOnScreen());

    if (command == u"rename"_s) {
        QTest::keyClick(h.view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!h.form.GameListView->isEditing());
    } else {
        // With this setting at 1 the removal asks nothing, as the empty prompter records at the
        // end confirm.
        h.form.Settings.DisableCMSGS = 1;
        h.form.MenuRemoveSelGame->trigger();
    }
    // After the command, the same row index is selected again: the renamed game, or the game that
    // moved up into the removed one's place.
    QCOMPARE(h.form.GameListView->currentRow(), row);
    QCOMPARE(h.form.GameListView->selectedGame()->Name, name);
    QCOMPARE(h.view()->model()->index(row, 0).data().toString(), name);
    QVERIFY(isOnScreen());
    // And it stays there once the list has finished laying out its rows.
    QTest::qWait(100);
    QVERIFY(isOnScreen());
    QVERIFY(h.prompter.records.isEmpty());
}

KELVARO_TEST_MAIN(TestMainWindowCatalogue)
#include "tst_mainwindowcatalogue.moc"

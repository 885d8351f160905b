/*
 * Tests TCatalogueViews, which builds the category bar, the game list, the status box and the
 * notification-area menu from the root catalogue. A Harness wires real widgets and recording hooks
 * to it in the way the main window does. Each test gets a fresh temporary directory and Harness
 * from init. It fills the host's root list, either in memory or by writing list files and calling
 * readGameLists, then runs RebuildCategoryBar or a menu command and checks captions, pressed
 * states, rows, status lines, tray items, recorded prompts and the files read back. The tray tests
 * also call FillTrayMenu and FreeTrayCatalogueItems directly to check paging and freeing.
 */
#include "mainwindow/CatalogueViews.h"

#include "catalogue/CatalogueIO.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/TrayMenu.h"
#include "platform/KelvaroError.h"

#include "ViewTestSupport.h"
#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using namespace ViewTestSupport;

namespace {

// Marks a released button in the strings that Harness::pressed builds; bar expects it for every
// button after the first.
const QString Dash = u"-"_s;

// A prompter that can look at the window at the moment a box is shown.
class WatchingPrompter : public FakePrompter
{
public:
    // When set, it runs before the message is recorded, so a test sees the window's state at the
    // moment the box would appear.
    std::function<void()> onBox;

    void message(QObject *owner, const QString &caption, const QString &text, Icon icon) override
    {
        if (onBox)
            onBox();
        // The base class still records the message, so records stays complete whether or not onBox
        // is set.
        FakePrompter::message(owner, caption, text, icon);
    }
};

// A host whose prompter is the watching one and whose category-bar rebuild can be routed back into
// the views under test.
class ViewsHost : public FakeCatalogueHost
{
public:
    using FakeCatalogueHost::FakeCatalogueHost;

    WatchingPrompter prompts;
    // Harness sets this to call TCatalogueViews::RebuildCategoryBar, so a rebuild that the host
    // requests after a command refreshes the widgets.
    std::function<void()> onRebuild;

    Prompter &prompter() override { return prompts; }
    void rebuildCategoryBar() override
    {
        // The base rebuild runs before onRebuild, so whatever it records is in place before the
        // views refresh.
        FakeCatalogueHost::rebuildCategoryBar();
        if (onRebuild)
            onRebuild();
    }
};

// The parts of the main window that show the catalogue, wired as the window wires them.
class Harness
{
public:
    // Lays the status box, game list and category bar out in one window named like the main form;
    // remove and sort expect that name as the owner of their questions.
    explicit Harness(const QString &programDir) : host(programDir)
    {
        window.setObjectName(u"KVMainForm"_s);
        auto *layout = new QVBoxLayout(&window);
        status = new QListWidget;
        list = new TGameListView;
        bar = new TCategoryBar;
        layout->addWidget(status);
        layout->addWidget(list);
        layout->addWidget(bar);

        // The fixed tray items that the views must keep: a parameter line edit, two separators and
        // five commands. Catalogue items go in front of them, and tests cut them off by
        // TrayFixedItemCount.
        tray = new QMenu(&window);
        auto *parameters = new QWidgetAction(tray);
        parameters->setDefaultWidget(new QLineEdit);
        tray->addAction(parameters);
        tray->addSeparator();
        tray->addAction(u"Add Entry"_s);
        tray->addAction(u"Edit List"_s);
        tray->addAction(u"Find Game..."_s);
        tray->addSeparator();
        tray->addAction(u"Restore Kelvaro"_s);
        tray->addAction(u"Quit Kelvaro"_s);

        removeItem = new QAction(u"Remove selected &Game"_s, &window);
        removePopupItem = new QAction(u"Remove selected Game"_s, &window);
        infoItem = new QAction(u"&Game Info"_s, &window);
        // Three checkable items in each group, one for each list view mode, so tests can check
        // which mode is ticked in both groups.
        for (size_t i = 0; i < 3; ++i) {
            popupItems[i] = new QAction(&window);
            viewItems[i] = new QAction(&window);
            popupItems[i]->setCheckable(true);
            viewItems[i]->setCheckable(true);
        }

        // The window owns every widget and action passed here. views is declared last among the
        // members, so it is destroyed before them.
        CatalogueViewsParts parts;
        parts.categoryBar = bar;
        parts.gameList = list;
        parts.statusBox = status;
        parts.trayMenu = tray;
        parts.removeGameItem = removeItem;
        parts.removeGamePopupItem = removePopupItem;
        parts.gameInfoItem = infoItem;
        parts.popupModeItems = popupItems;
        parts.viewModeItems = viewItems;
        // The hooks read and write the harness's own fields, so tests can change settings between
        // calls and count tree refills and tray starts.
        CatalogueViewsHooks hooks;
        hooks.disableCMSGS = [this] { return disableCMSGS; };
        hooks.defaultListMode = [this] { return defaultListMode; };
        hooks.setDefaultListMode = [this](int mode) { defaultListMode = mode; };
        hooks.refillAddEntryTree = [this] { ++treeRefills; };
        // Records each started game together with the list that held it; that list is where the
        // game's relative names are resolved.
        hooks.trayStart = [this](TGame *game, TGameList *list) {
            started.append(game);
            startedLists.append(list);
        };
        views = std::make_unique<TCatalogueViews>(host, parts, hooks);
        // Set only after views exists, because the hook dereferences it.
        host.onRebuild = [this] { views->RebuildCategoryBar(); };

        // The window's handler boundary: an error that the handler does not catch is
        // shown in the standard error box.
        QObject::connect(list, &TGameListView::itemEdited, &window,
                         [this](int row, const QString &text) {
                             // GameListViewEdited may throw KelvaroError when the write fails; the
                             // catch turns it into the error box that rename's failing case
                             // checks.
                             try {
                                 views->GameListViewEdited(row, text);
                             } catch (const KelvaroError &error) {
                                 host.prompter().showError(error.message());
                             }
                         });
    }

    // Button texts as the bar's buttons store them, with a single "&"; the widgets show them
    // doubled, as ampersands checks.
    QStringList captions() const
    {
        QStringList result;
        for (int i = 0; i < bar->buttonCount(); ++i)
            result << bar->button(i)->text();
        return result;
    }
    // "+" for a pressed button, "-" for a released one.
    QString pressed() const
    {
        QString result;
        for (int i = 0; i < bar->buttonCount(); ++i)
            result += bar->button(i)->isChecked() ? u'+' : u'-';
        return result;
    }
    // The first-column text of each model row, which is the game names the list shows.
    QStringList rows() const
    {
        QStringList result;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            result << list->model()->index(row, 0).data().toString();
        return result;
    }
    // The status box lines in order. Tests expect two: the game's executable and its status.
    QStringList statusLines() const
    {
        QStringList result;
        for (int i = 0; i < status->count(); ++i)
            result << status->item(i)->text();
        return result;
    }
    // The catalogue items of the notification-area menu (before the seven fixed ones).
    QList<QAction *> trayItems() const
    {
        // Catalogue items always come first, so cutting the fixed tail off by count leaves only
        // them.
        const QList<QAction *> all = tray->actions();
        return all.mid(0, all.size() - TrayFixedItemCount);
    }
    // Shows and activates the window so that keyboard input (F2 editing) and the focus checks
    // reach the list.
    void show()
    {
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    ViewsHost host;
    // Passed to the views as the confirmation setting. Tests expect only the value 1 to skip the
    // questions.
    int disableCMSGS = 0;
    // The list view mode that the views read each time a list is shown, and that they write back
    // after a change or an out-of-range value.
    int defaultListMode = 1;
    // Counts refillAddEntryTree calls; the tests expect one for each rebuild.
    int treeRefills = 0;
    QList<TGame *> started;
    QList<TGameList *> startedLists;

    QWidget window;
    QListWidget *status;
    TGameListView *list;
    TCategoryBar *bar;
    QMenu *tray;
    QAction *removeItem;
    QAction *removePopupItem;
    QAction *infoItem;
    std::array<QAction *, 3> popupItems{};
    std::array<QAction *, 3> viewItems{};
    std::unique_ptr<TCatalogueViews> views;
};

// The texts of a menu's items; a submenu's own items follow in brackets once it opened.
QString describeMenu(QMenu &menu, int skipLast = 0)
{
    QStringList parts;
    const QList<QAction *> items = menu.actions();
    // skipLast leaves out the fixed items at the end of the menu. Only the top-level call passes
    // it.
    for (qsizetype i = 0; i < items.size() - skipLast; ++i) {
        QAction *item = items[i];
        if (QMenu *submenu = item->menu()) {
            // Emitting aboutToShow fills a submenu that is built when it opens, without actually
            // showing it.
            Q_EMIT submenu->aboutToShow();
            parts << item->text() + u"["_s + describeMenu(*submenu) + u"]"_s;
        } else {
            parts << item->text();
        }
    }
    return parts.join(u", "_s);
}

// The games that a menu offers, in the order of its items, every submenu opened as
// the user would open it; `largest` gets the most items that one menu holds.
void collectGames(QMenu &menu, QStringList &games, qsizetype &largest, int skipLast = 0)
{
    const QList<QAction *> items = menu.actions();
    // Counted for every menu and submenu, so largest shows whether paging kept each menu within
    // one page.
    largest = std::max(largest, items.size() - skipLast);
    for (qsizetype i = 0; i < items.size() - skipLast; ++i) {
        if (QMenu *submenu = items[i]->menu()) {
            Q_EMIT submenu->aboutToShow();
            collectGames(*submenu, games, largest);
        } else {
            games << items[i]->text();
        }
    }
}

// Root catalogue on disk: a game and two categories of games.
void writeCatalogue(const QString &dir)
{
    // Gives the buttons Default, Shooters and Racing, so click(1) shows Shooters' three games and
    // click(2) shows Racing's one game.
    QVERIFY(writeListFile(dir + u"/Kelvaro.ini"_s,
                          gameSection(u"Root game"_s) +
                              categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
                              categorySection(u"Racing"_s, u"Racing.ini"_s)));
    QVERIFY(
        writeListFile(dir + u"/Shooters.ini"_s,
                      gameSection(u"Doom"_s) + gameSection(u"Quake"_s) + gameSection(u"Unreal"_s)));
    QVERIFY(writeListFile(dir + u"/Racing.ini"_s, gameSection(u"Carmageddon"_s)));
}

// The list file as the program reads it.
QString readBack(const QString &file)
{
    // Reads the file into a fresh list, using the file's own directory as the base so that
    // relative category files resolve there. describe then joins the names with commas.
    TGameList list(u"check"_s, QString(), file);
    ReadListFile(list, 0, QFileInfo(file).absolutePath());
    return describe(list);
}

} // namespace

// Test slots. init and cleanup run around each test, so every test starts from an empty catalogue
// in a new directory.
class TestCategoryViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bar_data();
    void bar();
    void categoryPictures();
    void categoryShowsOnlyItsGames();
    void ampersands();
    void trayMenu();
    void trayMenuFreesOnlyCatalogueItems();
    void trayMenuPages_data();
    void trayMenuPages();
    void trayMenuOfALargeList();
    void statusBox_data();
    void statusBox();
    void statusBoxLooksBesideTheListFile();
    void pressingThePressedButton();
    void viewModeIsAppliedOnEveryShow();
    void rename_data();
    void rename();
    void remove_data();
    void remove();
    void shownAgainTheDefaultButtonStaysPressed();
    void sort_data();
    void sort();
    void reread();
    void rememberedButtonThatIsGoneFallsBackToTheLast();
    void viewsHoldNoEntriesWhileTheCatalogueIsRead();

private:
    // The temporary directory for list and game files; it is also the harness's program directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Harness> m_h;
};

void TestCategoryViews::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The harness gets the directory as its program directory, which is where the tests write
    // Kelvaro.ini before calling readGameLists.
    m_h = std::make_unique<Harness>(m_dir->path());
}

void TestCategoryViews::cleanup()
{
    // The harness goes first, while the directory that its host points at still exists.
    m_h.reset();
    m_dir.reset();
}

void TestCategoryViews::bar_data()
{
    QTest::addColumn<QString>("root"); // G: game, C: category holding one game
    // captions and rows are the expected button texts and list rows. shown is the Name of the list
    // that the first button shows.
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("shown");

    QTest::newRow("games only") << u"G:Abe G:Zork"_s << QStringList{u"Default"_s}
                                << QStringList{u"Abe"_s, u"Zork"_s} << u"RootList"_s;
    // With no root games there is no Default button, so the first category becomes the first
    // button and is shown.
    QTest::newRow("categories only")
        << u"C:Shooters C:Racing"_s << QStringList{u"Shooters"_s, u"Racing"_s}
        << QStringList{u"Shooters game"_s} << u"Shooters"_s;
    // An empty catalogue still gets a Default button, with no rows.
    QTest::newRow("empty") << QString() << QStringList{u"Default"_s} << QStringList()
                           << u"RootList"_s;
    QTest::newRow("mixed") << u"C:Shooters G:Abe C:Racing"_s
                           << QStringList{u"Default"_s, u"Shooters"_s, u"Racing"_s}
                           << QStringList{u"Abe"_s} << u"RootList"_s;
    // A category with no games still gets a button and is shown first.
    QTest::newRow("one empty category")
        << u"C:Empty"_s << QStringList{u"Empty"_s} << QStringList() << u"Empty"_s;
}

void TestCategoryViews::bar()
{
    QFETCH(QString, root);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, rows);
    QFETCH(QString, shown);

    TRootList &catalogue = m_h->host.root;
    // Each word is G:name for a root game, or C:name for a category that holds "name game" (Empty
    // stays empty). For example, C:Shooters adds Shooters holding "Shooters game".
    for (const QString &item : root.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = item.mid(2);
        if (item.startsWith(u"G:"_s)) {
            catalogue.Add(game(name));
        } else {
            auto entry = category(name);
            if (name != u"Empty"_s)
                entry->Add(game(name + u" game"_s));
            catalogue.Add(std::move(entry));
        }
    }
    m_h->views->RebuildCategoryBar();

    QCOMPARE(m_h->captions(), captions);
    // Only the first button is pressed; for three captions the pattern is "+--".
    QCOMPARE(m_h->pressed(), u"+"_s + Dash.repeated(captions.size() - 1));
    QCOMPARE(m_h->bar->height(), 25);
    QVERIFY(!m_h->bar->isMovable() && !m_h->bar->isFloatable());
    QCOMPARE(m_h->views->ShownButtonIndex(), 0);
    QCOMPARE(m_h->views->ShownList()->Name, shown);
    QCOMPARE(m_h->rows(), rows);
    // Nothing is selected after a rebuild, so both status lines have no value.
    QCOMPARE(m_h->statusLines(), QStringList({u"Game-exe:"_s, u"Status:"_s}));
    // A single rebuild refreshes the add-entry tree once.
    QCOMPARE(m_h->treeRefills, 1);
    // Each button shows its own list.
    for (int i = 0; i < m_h->bar->buttonCount(); ++i) {
        // Every button, including Default, must make its own list the shown one.
        m_h->bar->click(i);
        QCOMPARE(m_h->views->ShownButtonIndex(), i);
        QCOMPARE(m_h->views->ShownList(), m_h->bar->button(i)->list());
    }
}

void TestCategoryViews::categoryPictures()
{
    // Counts icon decodes, to show that an icon is decoded only when it is drawn.
    CountingIconSource source;
    TRootList &root = m_h->host.root;
    root.Add(category(u"Plain"_s));
    root.Add(category(u"Pictured"_s, u"shooters.ico"_s));
    root.Add(category(u"Folder"_s, u"DEFAULTCATICON"_s));
    root.Add(game(u"Abe"_s));
    // loadIcons attaches each category's picture from its icon name. "Plain" has none, so only
    // Pictured and Folder get non-null button icons.
    for (const auto &entry : root.Entries)
        loadIcons(*entry, source);
    m_h->views->RebuildCategoryBar();
    QCOMPARE(m_h->captions(), QStringList({u"Default"_s, u"Plain"_s, u"Pictured"_s, u"Folder"_s}));

    // Building the bar and the menu decodes no icon file.
    QCOMPARE(source.total, 0);
    // Button 0 is Default and button 1 is Plain; neither has a picture.
    QVERIFY(m_h->bar->buttonWidget(0)->icon().isNull());
    QVERIFY(m_h->bar->buttonWidget(1)->icon().isNull());
    QVERIFY(!m_h->bar->buttonWidget(2)->icon().isNull());
    QVERIFY(!m_h->bar->buttonWidget(3)->icon().isNull());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_h->bar->buttonWidget(i)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // Drawn, the picture is the category's own.
    const QImage drawn = m_h->bar->buttonWidget(2)->icon().pixmap(16, 16).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    // Drawing the Pictured button decodes its file exactly once.
    QCOMPARE(source.total, 1);
    // Items(1) is Pictured, the root's second entry, and Items(2) is Folder.
    QCOMPARE(drawn, root.Items(1)->SmallIcon.image());
    QCOMPARE(m_h->bar->buttonWidget(3)->icon().pixmap(16, 16).toImage().convertToFormat(
                 QImage::Format_ARGB32_Premultiplied),
             root.Items(2)->SmallIcon.image());
}

void TestCategoryViews::categoryShowsOnlyItsGames()
{
    auto shooters = category(u"Shooters"_s);
    shooters->Add(game(u"Doom"_s));
    auto classics = category(u"Classics"_s);
    classics->Add(game(u"Wolfenstein"_s));
    shooters->Add(std::move(classics));
    shooters->Add(game(u"Quake"_s));
    m_h->host.root.Add(game(u"Abe"_s));
    m_h->host.root.Add(std::move(shooters));
    m_h->views->RebuildCategoryBar();

    // Top-level categories only; the sub-category has no button.
    QCOMPARE(m_h->captions(), QStringList({u"Default"_s, u"Shooters"_s}));
    m_h->bar->click(1);
    // Shooters holds Doom, Classics and Quake. The list shows games only, so Classics is left out.
    QCOMPARE(m_h->rows(), QStringList({u"Doom"_s, u"Quake"_s}));
    const auto *shown = static_cast<TGameList *>(m_h->host.root.Items(1));
    // Row 1 is Quake, which is Items(2) of Shooters, so rows map to the right games past the
    // skipped sub-category.
    QCOMPARE(m_h->list->model()->gameAt(1), shown->Items(2));
    // The sub-category is in the notification-area menu.
    QCOMPARE(describeMenu(*m_h->tray, TrayFixedItemCount),
             u"Abe, Shooters[Doom, Classics[Wolfenstein], Quake]"_s);
}

void TestCategoryViews::ampersands()
{
    auto rnd = category(u"R&D"_s, u"rd.ico"_s);
    rnd->Add(game(u"A&&B"_s));
    m_h->host.root.Add(game(u"Tom & Jerry"_s));
    m_h->host.root.Add(std::move(rnd));
    m_h->views->RebuildCategoryBar();

    // The row as typed.
    QCOMPARE(m_h->rows(), QStringList({u"Tom & Jerry"_s}));
    // The button's caption is the name with its single "&", shown as it stands.
    QCOMPARE(m_h->bar->button(1)->text(), u"R&D"_s);
    QCOMPARE(m_h->bar->buttonWidget(1)->text(), u"R&&D"_s);
    // The widget doubles the "&" so that Qt shows a literal "&" and makes no mnemonic, which is
    // why the shortcut is empty. In the menu, R&D becomes R&&D and A&&B becomes A&&&&B.
    QVERIFY(m_h->bar->buttonWidget(1)->shortcut().isEmpty());
    // Menu items double every "&", so that they too show the name as it stands.
    QCOMPARE(describeMenu(*m_h->tray, TrayFixedItemCount), u"Tom && Jerry, R&&D[A&&&&B]"_s);
    m_h->bar->click(1);
    // The rows keep the name unchanged, with both of its "&" characters.
    QCOMPARE(m_h->rows(), QStringList({u"A&&B"_s}));
}

void TestCategoryViews::trayMenu()
{
    TRootList &root = m_h->host.root;
    root.Add(game(u"Abe"_s));
    auto outer = category(u"Outer"_s);
    outer->Add(game(u"Doom"_s));
    auto inner = category(u"Inner"_s);
    auto deepest = category(u"Deepest"_s);
    deepest->Add(game(u"Zork"_s));
    inner->Add(std::move(deepest));
    outer->Add(std::move(inner));
    root.Add(std::move(outer));
    root.Add(game(u"Quake"_s));
    m_h->views->RebuildCategoryBar();

    // The catalogue stands before the fixed items, in catalogue order.
    const QList<QAction *> items = m_h->tray->actions();
    // Three root entries (Abe, Outer, Quake). The sub-categories sit inside Outer's submenu.
    QCOMPARE(items.size(), 3 + TrayFixedItemCount);
    QCOMPARE(items[0]->text(), u"Abe"_s);
    QCOMPARE(items[1]->text(), u"Outer"_s);
    QCOMPARE(items[2]->text(), u"Quake"_s);
    // items[3] is the first fixed item, the parameter line edit.
    QVERIFY(qobject_cast<QWidgetAction *>(items[3]));
    QCOMPARE(items.last()->text(), u"Quit Kelvaro"_s);
    for (QAction *item : items.mid(0, 3))
        QVERIFY(!item->icon().isNull());

    // A submenu gets its items when it opens, and only once.
    QMenu *outerMenu = items[1]->menu();
    QVERIFY(outerMenu);
    // Outer's submenu stays empty until it opens.
    QVERIFY(outerMenu->actions().isEmpty());
    outerMenu->popup(QPoint(10, 10));
    QTRY_VERIFY(outerMenu->isVisible());
    QCOMPARE(outerMenu->actions().size(), 2);
    outerMenu->close();
    // A second aboutToShow must not add the items a second time.
    Q_EMIT outerMenu->aboutToShow();
    QCOMPARE(outerMenu->actions().size(), 2);
    QCOMPARE(describeMenu(*m_h->tray, TrayFixedItemCount),
             u"Abe, Outer[Doom, Inner[Deepest[Zork]]], Quake"_s);

    // A game item starts its game.
    QMenu *innerMenu = outerMenu->actions()[1]->menu();
    // The path Outer, Inner, Deepest leads to Zork, the only game of Deepest.
    QAction *zork = innerMenu->actions()[0]->menu()->actions()[0];
    zork->trigger();
    items[2]->trigger();
    QCOMPARE(m_h->started.size(), 2);
    QCOMPARE(m_h->started[0]->Name, u"Zork"_s);
    // Items(2) of the root is Quake.
    QCOMPARE(m_h->started[1], root.Items(2));
    // Each with the list that holds it, where its relative names are found.
    QCOMPARE(m_h->startedLists[0]->Name, u"Deepest"_s);
    QCOMPARE(m_h->startedLists[1], &root);
    items[1]->trigger(); // a submenu's own item starts nothing
    QCOMPARE(m_h->started.size(), 2);

    // A rebuild frees the old items, submenus with what they hold.
    QPointer<QMenu> oldOuter = outerMenu;
    // A QPointer becomes null once its object is deleted, so the checks below prove that the old
    // menus and actions were freed, not just removed from the menu.
    QPointer<QMenu> oldInner = innerMenu;
    QPointer<QAction> oldAbe = items[0];
    m_h->views->RebuildCategoryBar();
    QVERIFY(!oldOuter);
    QVERIFY(!oldInner);
    QVERIFY(!oldAbe);
    QCOMPARE(m_h->tray->actions().size(), 3 + TrayFixedItemCount);
}

void TestCategoryViews::trayMenuFreesOnlyCatalogueItems()
{
    // Seven items or fewer: all of them are fixed.
    QMenu menu;
    // The menu gets exactly TrayFixedItemCount items, all of them fixed.
    for (int i = 0; i < TrayFixedItemCount; ++i)
        menu.addAction(u"Fixed %1"_s.arg(i));
    // With only fixed items present there is nothing to free.
    FreeTrayCatalogueItems(menu);
    QCOMPARE(menu.actions().size(), TrayFixedItemCount);

    TGameList list(u"L"_s, QString(), u"L.ini"_s);
    list.Add(game(u"One"_s));
    list.Add(category(u"Two"_s));
    // nullptr as the start function, so triggering a game item starts nothing.
    FillTrayMenu(menu, list, nullptr);
    FillTrayMenu(menu, list, nullptr); // again: before the ones already there
    // Two fills add One and Two each time, which puts four items in front of the fixed ones.
    QCOMPARE(menu.actions().size(), 4 + TrayFixedItemCount);
    QCOMPARE(menu.actions()[0]->text(), u"One"_s);
    menu.actions()[0]->trigger(); // no start function: nothing happens
    FreeTrayCatalogueItems(menu);
    QCOMPARE(menu.actions().size(), TrayFixedItemCount);
    QCOMPARE(menu.actions()[0]->text(), u"Fixed 0"_s);
    // The submenu made for the Two category is freed too, so the menu has no child menus left.
    QCOMPARE(menu.findChildren<QMenu *>().size(), 0);
}

void TestCategoryViews::trayMenuPages_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<QString>("menu");

    // Page size 3 throughout.
    QTest::newRow("as many as a page holds: no pages") << 3 << u"G0, G1, G2"_s;
    // 4 games with page size 3 give a full first page and a second page that holds only G3, named
    // G3 – G3.
    QTest::newRow("one more: a second page")
        << 4 << u"G0 \u2013 G2[G0, G1, G2], G3 \u2013 G3[G3]"_s;
    QTest::newRow("three full pages") << 9
                                      << u"G0 \u2013 G2[G0, G1, G2], G3 \u2013 G5[G3, G4, G5], "
                                         u"G6 \u2013 G8[G6, G7, G8]"_s;
    // 11 games give four pages, more than 3, so the first three pages are grouped under G0 – G8
    // and the fourth page stays beside that group.
    QTest::newRow("more pages than a page holds: pages of pages")
        << 11
        << u"G0 \u2013 G8[G0 \u2013 G2[G0, G1, G2], G3 \u2013 G5[G3, G4, G5], "
           u"G6 \u2013 G8[G6, G7, G8]], G9 \u2013 G10[G9, G10]"_s;
}

void TestCategoryViews::trayMenuPages()
{
    QFETCH(int, games);
    QFETCH(QString, menu);

    TGameList list(u"L"_s, QString(), u"L.ini"_s);
    for (int i = 0; i < games; ++i)
        list.Add(game(u"G%1"_s.arg(i)));
    QMenu tray;
    tray.addAction(u"Fixed"_s);
    QList<TGame *> started;
    QList<TGameList *> holders;
    // Page size 3 is passed as the last argument; the lambda records each start and its holding
    // list.
    FillTrayMenu(
        tray, list,
        [&](TGame *chosen, TGameList *holder) {
            started << chosen;
            holders << holder;
        },
        3);
    QCOMPARE(describeMenu(tray, 1), menu);
    QCOMPARE(tray.actions().last()->text(), u"Fixed"_s);

    // A page's own item starts nothing; a game in a page starts with the list that
    // holds it.
    QAction *first = tray.actions().first();
    // Only a page's own item is triggered here. With no pages, the first item is a game.
    if (first->menu()) {
        first->trigger();
        QVERIFY(started.isEmpty());
    }
    // Descends through nested pages to the first game, G0.
    while (QMenu *submenu = first->menu())
        first = submenu->actions().first();
    first->trigger();
    QCOMPARE(started, QList<TGame *>({static_cast<TGame *>(list.Items(0))}));
    QCOMPARE(holders, QList<TGameList *>({&list}));
}

void TestCategoryViews::trayMenuOfALargeList()
{
    // More games than one page holds in the root and in a category, with a name that
    // holds "&" at the edge of a page.
    const int rootGames = 2 * TrayMenuPageSize + 7;
    const int categoryGames = TrayMenuPageSize + 1;
    TRootList &root = m_h->host.root;
    QStringList expected;
    for (int i = 0; i < rootGames; ++i) {
        // Game P, the first game on the second page, holds "&", so the second page's name starts
        // with R&&D.
        const QString name = i == TrayMenuPageSize ? u"R&D %1"_s.arg(i) : u"Root %1"_s.arg(i);
        root.Add(game(name));
        // TrayCaption gives the text that a tray item shows for a name, so the "&" is expected
        // doubled.
        expected << TrayCaption(name);
    }
    auto big = category(u"Big"_s);
    for (int i = 0; i < categoryGames; ++i) {
        big->Add(game(u"Inner %1"_s.arg(i)));
        // The Inner names hold no "&", so they are expected as they stand.
        expected << u"Inner %1"_s.arg(i);
    }
    root.Add(std::move(big));
    root.Add(game(u"Last"_s));
    expected << u"Last"_s;
    m_h->views->RebuildCategoryBar();

    // Before it opens the menu holds the pages of the root and the fixed items.
    const QList<QAction *> items = m_h->trayItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[1]->text(),
             u"R&&D %1 \u2013 Root %2"_s.arg(TrayMenuPageSize).arg(2 * TrayMenuPageSize - 1));
    QCOMPARE(m_h->tray->actions().last()->text(), u"Quit Kelvaro"_s);

    // Opened, it offers every game exactly once, in catalogue order, and no menu
    // holds more items than a page.
    QStringList games;
    qsizetype largest = 0;
    collectGames(*m_h->tray, games, largest, TrayFixedItemCount);
    QCOMPARE(games.size(), expected.size());
    QCOMPARE(games, expected);
    // The largest menu holds exactly P items: the pages are filled, and none holds more.
    QCOMPARE(largest, qsizetype(TrayMenuPageSize));

    // The last game of the category starts with the category as its list.
    QMenu *lastPage = items.last()->menu();
    // Big's entry is the next-to-last item of the last root page, just before Last.
    QMenu *bigMenu = lastPage->actions()[lastPage->actions().size() - 2]->menu();
    QVERIFY(bigMenu);
    // Big holds P+1 games, so it has two pages, and the last page holds only Inner P.
    QMenu *bigLastPage = bigMenu->actions().last()->menu();
    QVERIFY(bigLastPage);
    bigLastPage->actions().last()->trigger();
    QCOMPARE(m_h->started.size(), 1);
    QCOMPARE(m_h->started[0]->Name, u"Inner %1"_s.arg(categoryGames - 1));
    QCOMPARE(m_h->startedLists[0]->Name, u"Big"_s);

    // A rebuild frees the pages with everything they hold.
    QPointer<QMenu> oldPage = lastPage;
    // The pages and Big's submenu must both be deleted by the next rebuild, not only detached.
    QPointer<QMenu> oldBig = bigMenu;
    m_h->views->RebuildCategoryBar();
    QVERIFY(!oldPage);
    QVERIFY(!oldBig);
    QCOMPARE(m_h->trayItems().size(), 3);
}

void TestCategoryViews::statusBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("existing file") << u"file"_s << u"Status: Ready"_s;
    // A directory with the game's name is also reported as Ready.
    QTest::newRow("directory") << u"directory"_s << u"Status: Ready"_s;
    QTest::newRow("missing file") << u"missing"_s << u"Status: File not found"_s;
    // An empty exe name is reported as not found.
    QTest::newRow("no file name") << u"empty"_s << u"Status: File not found"_s;
}

void TestCategoryViews::statusBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QString path = m_dir->filePath(u"game.exe"_s);
    if (kind == u"file"_s)
        QVERIFY(writeFile(path, "MZ"));
    else if (kind == u"directory"_s)
        QVERIFY(QDir(m_dir->path()).mkpath(u"game.exe"_s));
    else if (kind == u"empty"_s)
        path.clear();
    // Row 0 points at a path outside the test directory; row 1 is the case under test.
    m_h->host.root.Add(game(u"Other"_s, u"/nowhere/other.exe"_s));
    m_h->host.root.Add(game(u"Game"_s, path));
    m_h->views->RebuildCategoryBar();

    // After a rebuild nothing is selected, so the lines are empty and the three commands are off.
    QCOMPARE(m_h->statusLines(), QStringList({u"Game-exe:"_s, u"Status:"_s}));
    for (QAction *item : {m_h->removeItem, m_h->removePopupItem, m_h->infoItem})
        QVERIFY(!item->isEnabled());

    m_h->list->selectRow(1);
    // Selecting the row fills both lines and turns on remove, popup remove and game info.
    QCOMPARE(m_h->statusLines(), QStringList({u"Game-exe: "_s + path, status}));
    for (QAction *item : {m_h->removeItem, m_h->removePopupItem, m_h->infoItem})
        QVERIFY(item->isEnabled());

    // Without a selection the lines stay and the commands are off.
    m_h->list->selectionModel()->clearSelection();
    QCOMPARE(m_h->statusLines(), QStringList({u"Game-exe: "_s + path, status}));
    for (QAction *item : {m_h->removeItem, m_h->removePopupItem, m_h->infoItem})
        QVERIFY(!item->isEnabled());
}

void TestCategoryViews::statusBoxLooksBesideTheListFile()
{
    // The catalogue lies in one directory; the program was started from another, which
    // holds none of the games.
    const QString dir = m_dir->path();
    QVERIFY(writeFile(dir + u"/games/zork.exe"_s, "MZ"));
    QVERIFY(writeFile(dir + u"/sub/zork2.exe"_s, "MZ"));
    QVERIFY(writeListFile(dir + u"/Kelvaro.ini"_s,
                          gameSection(u"Relative"_s, u"games/zork.exe"_s) +
                              gameSection(u"Written on Windows"_s, u"GAMES\\Zork.EXE"_s) +
                              gameSection(u"Missing"_s, u"games/missing.exe"_s) +
                              categorySection(u"Sub"_s, u"sub/Sub.ini"_s)));
    QVERIFY(writeListFile(dir + u"/sub/Sub.ini"_s,
                          gameSection(u"Beside its list"_s, u"zork2.exe"_s) +
                              gameSection(u"Beside the root"_s, u"games/zork.exe"_s)));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString before = QDir::currentPath();
    // Moves the current directory away, so a lookup relative to it finds nothing and only a lookup
    // beside the list file can succeed.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // Restores the current directory however the test ends, since later tests share the process.
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });

    m_h->views->readGameLists();
    const auto status = [this](int row) {
        m_h->list->selectRow(row);
        return m_h->statusLines();
    };
    // Sub is a category, so only the three root games become rows.
    QCOMPARE(m_h->rows(), QStringList({u"Relative"_s, u"Written on Windows"_s, u"Missing"_s}));
    QCOMPARE(status(0), QStringList({u"Game-exe: games/zork.exe"_s, u"Status: Ready"_s}));
    // The name as stored, found as Windows would find it.
    QCOMPARE(status(1), QStringList({u"Game-exe: GAMES\\Zork.EXE"_s, u"Status: Ready"_s}));
    QCOMPARE(status(2),
             QStringList({u"Game-exe: games/missing.exe"_s, u"Status: File not found"_s}));

    m_h->bar->click(1);
    QCOMPARE(m_h->rows(), QStringList({u"Beside its list"_s, u"Beside the root"_s}));
    QCOMPARE(status(0), QStringList({u"Game-exe: zork2.exe"_s, u"Status: Ready"_s}));
    // Seen from Sub's own directory, games/zork.exe does not exist, so it is not found even though
    // it exists beside the root list.
    QCOMPARE(status(1), QStringList({u"Game-exe: games/zork.exe"_s, u"Status: File not found"_s}));
}

void TestCategoryViews::pressingThePressedButton()
{
    auto shooters = category(u"Shooters"_s);
    shooters->Add(game(u"Doom"_s));
    m_h->host.root.Add(game(u"Abe"_s));
    m_h->host.root.Add(std::move(shooters));
    m_h->host.root.Add(category(u"Racing"_s));
    m_h->views->RebuildCategoryBar();
    QCOMPARE(m_h->pressed(), u"+--"_s);

    // Each modelReset counts as one refill of the list.
    QSignalSpy refills(m_h->list->model(), &QAbstractItemModel::modelReset);
    m_h->bar->click(1);
    QCOMPARE(m_h->pressed(), u"-+-"_s);
    QCOMPARE(refills.count(), 1);

    // The pressed button is released, and its list is filled again all the same.
    m_h->bar->click(1);
    QCOMPARE(m_h->pressed(), u"---"_s);
    QCOMPARE(refills.count(), 2);
    // The released button still counts as the shown one, and its list stays.
    QCOMPARE(m_h->views->ShownButtonIndex(), 1);
    QCOMPARE(m_h->rows(), QStringList({u"Doom"_s}));

    // As a user's click does it.
    QTest::mouseClick(m_h->bar->buttonWidget(1), Qt::LeftButton);
    QCOMPARE(m_h->pressed(), u"-+-"_s);
    QTest::mouseClick(m_h->bar->buttonWidget(1), Qt::LeftButton);
    QCOMPARE(m_h->pressed(), u"---"_s);
    // The two mouse clicks add two more refills, four in all.
    QCOMPARE(refills.count(), 4);
    QTest::mouseClick(m_h->bar->buttonWidget(0), Qt::LeftButton);
    QCOMPARE(m_h->pressed(), u"+--"_s);
    QCOMPARE(m_h->rows(), QStringList({u"Abe"_s}));
}

void TestCategoryViews::viewModeIsAppliedOnEveryShow()
{
    m_h->host.root.Add(game(u"Abe"_s));
    m_h->defaultListMode = 2;
    m_h->views->RebuildCategoryBar();
    // The stored mode 2 is applied to the list and ticks item 2 in both groups.
    QCOMPARE(m_h->list->viewMode(), 2);
    for (size_t i = 0; i < 3; ++i) {
        QCOMPARE(m_h->popupItems[i]->isChecked(), i == 2);
        QCOMPARE(m_h->viewItems[i]->isChecked(), i == 2);
    }

    // Choosing mode 0 from the popup stores it through setDefaultListMode and updates both groups.
    m_h->views->PopupListChangeClick(0);
    QCOMPARE(m_h->defaultListMode, 0);
    QCOMPARE(m_h->list->viewMode(), 0);
    QVERIFY(m_h->popupItems[0]->isChecked() && !m_h->popupItems[2]->isChecked());
    QVERIFY(m_h->viewItems[0]->isChecked() && !m_h->viewItems[2]->isChecked());

    // A stored mode that does not exist shows the list.
    m_h->defaultListMode = 7;
    // Showing a list again reads the mode anew. Mode 7 is out of range, so mode 1 is used and
    // stored back.
    m_h->bar->click(0);
    QCOMPARE(m_h->list->viewMode(), 1);
    QCOMPARE(m_h->defaultListMode, 1);
    QVERIFY(m_h->popupItems[1]->isChecked());
}

void TestCategoryViews::rename_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("accepted") << u"accepted"_s;
    QTest::newRow("cancelled") << u"cancelled"_s;
    QTest::newRow("failing") << u"failing"_s;
}

void TestCategoryViews::rename()
{
    QFETCH(QString, outcome);
    writeCatalogue(m_dir->path());
    // The window is shown and active so that F2 and the focus checks reach the real widgets.
    m_h->show();
    m_h->views->readGameLists();
    m_h->bar->click(1);
    QCOMPARE(m_h->rows(), QStringList({u"Doom"_s, u"Quake"_s, u"Unreal"_s}));
    TGameList *shooters = m_h->views->ShownList();
    const QString fileBefore = readBack(m_dir->filePath(u"Shooters.ini"_s));
    if (outcome == u"failing"_s)
        shooters->FileName = m_dir->filePath(u"missing/Shooters.ini"_s);
    // Kept to tell whether the tray was rebuilt: the QPointer becomes null only if the item is
    // freed.
    QPointer<QAction> oldTrayItem = m_h->trayItems().first();

    m_h->list->selectRow(1);
    // F2 starts editing row 1, Quake; the editor then has the focus.
    QTest::keyClick(m_h->list->activeView(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // The trailing space and the "&" must be stored exactly as typed.
    editor->setText(u"Quake & Co "_s);
    QTest::keyClick(editor, outcome == u"cancelled"_s ? Qt::Key_Escape : Qt::Key_Return);
    // QTRY polls, because the editor closes through the event loop.
    QTRY_VERIFY(!m_h->list->isEditing());

    if (outcome == u"accepted"_s) {
        // Stored exactly as typed, shown again from memory: the same button, the same row.
        QCOMPARE(readBack(m_dir->filePath(u"Shooters.ini"_s)), u"Doom, Quake & Co , Unreal"_s);
        QVERIFY(!oldTrayItem);
        QCOMPARE(m_h->views->ShownButtonIndex(), 1);
        QCOMPARE(m_h->pressed(), u"-+-"_s);
        QCOMPARE(m_h->rows(), QStringList({u"Doom"_s, u"Quake & Co "_s, u"Unreal"_s}));
        QCOMPARE(m_h->list->currentRow(), 1);
        QVERIFY(m_h->list->activeView()->hasFocus());
        QCOMPARE(m_h->host.prompts.records.size(), 0);
        QCOMPARE(m_h->host.rebuildCount, 1); // the first read only: no read again
    } else if (outcome == u"cancelled"_s) {
        QCOMPARE(readBack(m_dir->filePath(u"Shooters.ini"_s)), fileBefore);
        QCOMPARE(shooters->Items(1)->Name, u"Quake"_s);
        QVERIFY(oldTrayItem);
        QCOMPARE(m_h->host.prompts.records.size(), 0);
    } else {
        // The error reaches the standard error box; the rest of the command is skipped
        // and the new name stays in memory and in the row.
        QCOMPARE(m_h->host.prompts.records.size(), 1);
        QCOMPARE(m_h->host.prompts.records[0].kind, FakePrompter::Kind::Error);
        QVERIFY2(m_h->host.prompts.records[0].text.startsWith(u"Unable to write to"_s),
                 qPrintable(m_h->host.prompts.records[0].text));
        QCOMPARE(shooters->Items(1)->Name, u"Quake & Co "_s);
        QCOMPARE(m_h->rows(), QStringList({u"Doom"_s, u"Quake & Co "_s, u"Unreal"_s}));
        QVERIFY(oldTrayItem);
        QCOMPARE(readBack(m_dir->filePath(u"Shooters.ini"_s)), fileBefore);
        // The write creates no directory along the way.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"missing"_s)));
    }
}

void TestCategoryViews::remove_data()
{
    QTest::addColumn<int>("disableCMSGS");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("selectedAfter");

    // Columns: the setting, the answer to the question, the row removed, Shooters' games
    // afterward, and the current row afterward.
    QTest::newRow("yes") << 0 << true << 1 << u"Doom, Unreal"_s << 1;
    // Removing the last of three rows leaves no current row.
    QTest::newRow("yes, last row") << 0 << true << 2 << u"Doom, Quake"_s << -1;
    QTest::newRow("no") << 0 << false << 1 << u"Doom, Quake, Unreal"_s << 1;
    // Setting 1 skips the question, so the answer is ignored and row 0 is removed.
    QTest::newRow("confirmations off") << 1 << false << 0 << u"Quake, Unreal"_s << 0;
    // Setting 2 still asks, and the yes answer removes the row.
    QTest::newRow("setting 2 is not on") << 2 << true << 0 << u"Quake, Unreal"_s << 0;
}

void TestCategoryViews::remove()
{
    QFETCH(int, disableCMSGS);
    QFETCH(bool, answer);
    QFETCH(int, row);
    QFETCH(QString, left);
    QFETCH(int, selectedAfter);

    writeCatalogue(m_dir->path());
    m_h->views->readGameLists();
    m_h->disableCMSGS = disableCMSGS;
    // The fake prompter answers the one question with this value.
    m_h->host.prompts.questionAnswers = {answer};
    m_h->bar->click(1);
    m_h->list->selectRow(row);
    // The name is read before the remove, for the expected question text.
    const QString name = m_h->list->selectedGame()->Name;
    QPointer<QAction> oldTrayItem = m_h->trayItems().first();

    m_h->views->MenuRemoveSelGameClick();

    const auto &records = m_h->host.prompts.records;
    if (disableCMSGS == 1) {
        QCOMPARE(records.size(), 0);
    } else {
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].kind, FakePrompter::Kind::Question);
        QCOMPARE(records[0].owner, u"KVMainForm"_s);
        QCOMPARE(records[0].caption, u"Are you sure?"_s);
        QCOMPARE(records[0].text, u"Delete "_s + name + u"?"_s);
    }
    QCOMPARE(readBack(m_dir->filePath(u"Shooters.ini"_s)), left);
    QCOMPARE(m_h->rows().join(u", "_s), left);
    QCOMPARE(m_h->views->ShownButtonIndex(), 1);
    QCOMPARE(m_h->pressed(), u"-+-"_s);
    QCOMPARE(m_h->list->currentRow(), selectedAfter);
    // The game is removed when the question is skipped or answered yes.
    const bool removed = disableCMSGS == 1 || answer;
    // Removed: the whole catalogue was read again. Not: nothing happened.
    QCOMPARE(m_h->host.rebuildCount, removed ? 2 : 1);
    QCOMPARE(oldTrayItem.isNull(), removed);
}

void TestCategoryViews::shownAgainTheDefaultButtonStaysPressed()
{
    QVERIFY(writeListFile(m_dir->filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Abe"_s) + gameSection(u"Zork"_s) +
                              categorySection(u"Racing"_s, u"Racing.ini"_s)));
    m_h->views->readGameLists();
    // Setting 1, so no question is asked.
    m_h->disableCMSGS = 1;
    m_h->list->selectRow(0);
    m_h->views->MenuRemoveSelGameClick();
    // After the reread, the Default button is shown and pressed again, and Zork has moved up to
    // row 0 and is selected.
    QCOMPARE(m_h->views->ShownButtonIndex(), 0);
    QCOMPARE(m_h->pressed(), u"+-"_s);
    QCOMPARE(m_h->rows(), QStringList({u"Zork"_s}));
    QCOMPARE(m_h->list->currentRow(), 0);
}

void TestCategoryViews::sort_data()
{
    QTest::addColumn<int>("disableCMSGS");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("sorted");
    // The third column says whether Racing.ini is expected to be sorted.
    QTest::newRow("yes") << 0 << true << true;
    QTest::newRow("no") << 0 << false << false;
    QTest::newRow("confirmations off") << 1 << false << true;
}

void TestCategoryViews::sort()
{
    QFETCH(int, disableCMSGS);
    QFETCH(bool, answer);
    QFETCH(bool, sorted);

    writeCatalogue(m_dir->path());
    // Racing is rewritten out of order with a category among its games, to check that the category
    // is sorted along with them.
    QVERIFY(writeListFile(m_dir->filePath(u"Racing.ini"_s),
                          gameSection(u"Wipeout"_s) + gameSection(u"Carmageddon"_s) +
                              categorySection(u"Karts"_s, u"Karts.ini"_s) +
                              gameSection(u"Destruction Derby"_s)));
    m_h->views->readGameLists();
    m_h->disableCMSGS = disableCMSGS;
    m_h->host.prompts.questionAnswers = {answer};
    m_h->bar->click(2);
    m_h->list->selectRow(1);

    m_h->views->MenuSortClick();

    const auto &records = m_h->host.prompts.records;
    if (disableCMSGS == 1) {
        QCOMPARE(records.size(), 0);
    } else {
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].kind, FakePrompter::Kind::Question);
        QCOMPARE(records[0].owner, u"KVMainForm"_s);
        QCOMPARE(records[0].caption, u"Warning"_s);
        QCOMPARE(records[0].text,
                 u"Sort Gamelist:\n\r\n\rThis feature can only be used if all entries have "
                 u"unique names!\n\rIs this condition fulfilled in your case?"_s);
    }
    QCOMPARE(m_h->views->ShownButtonIndex(), 2);
    QCOMPARE(m_h->pressed(), u"--+"_s);
    if (sorted) {
        // Karts[] is the empty Karts category; Karts.ini is never written in this test.
        QCOMPARE(readBack(m_dir->filePath(u"Racing.ini"_s)),
                 u"Carmageddon, Destruction Derby, Karts[], Wipeout"_s);
        QCOMPARE(m_h->rows(),
                 QStringList({u"Carmageddon"_s, u"Destruction Derby"_s, u"Wipeout"_s}));
        QCOMPARE(m_h->list->currentRow(), -1); // the selection is not restored
        QCOMPARE(m_h->host.rebuildCount, 2);
    } else {
        QCOMPARE(m_h->rows(),
                 QStringList({u"Wipeout"_s, u"Carmageddon"_s, u"Destruction Derby"_s}));
        // Unsorted: nothing is reread, and row 1 stays current.
        QCOMPARE(m_h->list->currentRow(), 1);
        QCOMPARE(m_h->host.rebuildCount, 1);
    }
}

void TestCategoryViews::reread()
{
    writeCatalogue(m_dir->path());
    m_h->views->readGameLists();
    m_h->bar->click(2);
    m_h->list->selectRow(0);
    // Changed by other means.
    QVERIFY(
        writeListFile(m_dir->filePath(u"Kelvaro.ini"_s),
                      gameSection(u"New game"_s) + categorySection(u"Racing"_s, u"Racing.ini"_s)));

    // Rereading drops Shooters and goes back to the Default button with nothing selected, even
    // though Racing, the shown list, still exists.
    m_h->views->MenuRereadClick();
    QCOMPARE(m_h->captions(), QStringList({u"Default"_s, u"Racing"_s}));
    QCOMPARE(m_h->views->ShownButtonIndex(), 0);
    QCOMPARE(m_h->pressed(), u"+-"_s);
    QCOMPARE(m_h->rows(), QStringList({u"New game"_s}));
    QCOMPARE(m_h->list->currentRow(), -1);
    QCOMPARE(m_h->statusLines(), QStringList({u"Game-exe:"_s, u"Status:"_s}));
    // One refill for the first read and one for the reread.
    QCOMPARE(m_h->treeRefills, 2);
}

void TestCategoryViews::rememberedButtonThatIsGoneFallsBackToTheLast()
{
    writeCatalogue(m_dir->path());
    m_h->views->readGameLists();
    m_h->bar->click(2); // Racing
    m_h->list->selectRow(0);
    // No question, so the remove goes straight to the write and the reread.
    m_h->disableCMSGS = 1;
    // Racing disappears from the root list by other means before the re-read.
    QVERIFY(writeListFile(m_dir->filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Root game"_s) +
                              categorySection(u"Shooters"_s, u"Shooters.ini"_s)));

    m_h->views->MenuRemoveSelGameClick();
    // Racing.ini held only Carmageddon, so the file is now empty.
    QCOMPARE(readBack(m_dir->filePath(u"Racing.ini"_s)), QString());
    QCOMPARE(m_h->captions(), QStringList({u"Default"_s, u"Shooters"_s}));
    // The remembered index 2 no longer exists among two buttons, so the last button, Shooters at
    // index 1, is shown with row 0 selected.
    QCOMPARE(m_h->views->ShownButtonIndex(), 1);
    QCOMPARE(m_h->pressed(), u"-+"_s);
    QCOMPARE(m_h->rows(), QStringList({u"Doom"_s, u"Quake"_s, u"Unreal"_s}));
    QCOMPARE(m_h->list->currentRow(), 0);
}

void TestCategoryViews::viewsHoldNoEntriesWhileTheCatalogueIsRead()
{
    writeCatalogue(m_dir->path());
    m_h->views->readGameLists();
    m_h->bar->click(1);
    QCOMPARE(m_h->rows().size(), 3);

    // A directory where a list file should be: the read fails and shows why.
    QVERIFY(QFile::remove(m_dir->filePath(u"Racing.ini"_s)));
    // A directory in place of Racing.ini makes its read fail during the reread.
    QVERIFY(QDir(m_dir->path()).mkpath(u"Racing.ini"_s));
    QString atTheBox;
    // Records the views' state at the moment the error box is shown.
    m_h->host.prompts.onBox = [&] {
        atTheBox = u"%1 rows, %2 buttons, %3 menu items, shown %4"_s.arg(m_h->rows().size())
                       .arg(m_h->bar->buttonCount())
                       .arg(m_h->tray->actions().size())
                       .arg(m_h->views->ShownList() ? u"a list"_s : u"none"_s);
    };
    m_h->views->MenuRereadClick();
    // The failed read ends in exactly one terminate call on the host.
    QCOMPARE(m_h->host.terminateCount, 1);
    // The menu holds its fixed items only.
    QCOMPARE(atTheBox, u"0 rows, 0 buttons, %1 menu items, shown none"_s.arg(TrayFixedItemCount));

    // Nothing is left to act on.
    m_h->views->MenuRemoveSelGameClick();
    m_h->views->MenuSortClick();
    // Neither command asks anything; the one record is the error box from the failed read.
    QCOMPARE(m_h->host.prompts.records.size(), 1);
}

// Runs the test class through the project's own test main.
KELVARO_TEST_MAIN(TestCategoryViews)
#include "tst_categoryviews.moc"

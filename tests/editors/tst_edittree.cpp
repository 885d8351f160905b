// The Edit Gamelists dialog's tree: inserting, removing, the move buttons, dragging and
// dropping, scrolling while dragging, and the tree mirroring the working copy through
// any sequence of these.

#include "EditFormHarness.h"

#include "editors/EditTreeRules.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

using namespace EditFormTest;

namespace {

// Drags `dragged` over the point and drops it there, as the window system delivers a
// drag within the tree. Returns whether the last move over the tree was accepted.
bool dragAndDrop(TKVEditForm &form, const QModelIndex &dragged, const QPoint &point,
                 bool drop = true)
{
    // The events go to the viewport rather than the view, because that is the widget on which a
    // QAbstractItemView receives drag and drop events.
    QWidget *viewport = form.EditGamesTreeView->viewport();
    // QAbstractItemModel::mimeData hands back an object the caller owns, so unique_ptr frees it.
    // If the model gives nothing, for example for an invalid index, an empty QMimeData stands in
    // so the events can still be built.
    std::unique_ptr<QMimeData> data(form.treeModel().mimeData({dragged}));
    if (!data)
        data = std::make_unique<QMimeData>();
    // The enter event comes before the move event, in the same order the window system sends them,
    // so the view sees a complete drag rather than a bare move.
    QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    // Acceptance is read from the move event after the view has handled it, because the view
    // decides position by position whether a drop is allowed there.
    const bool accepted = move.isAccepted();
    // Without a drop, a leave event ends the drag, so the view clears its drag state and nothing
    // in the model changes.
    if (drop) {
        QDropEvent dropped(QPointF(point), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &dropped);
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
    }
    return accepted;
}

// A drag that enters the tree and moves over the point; whether it is accepted there.
bool dragOver(QWidget *viewport, const QMimeData *data, const QPoint &point)
{
    QDragEnterEvent enter(point, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    // The drag counts as accepted only if both events were accepted: the view can refuse on
    // entering (for data it does not know) or at the position itself.
    return enter.isAccepted() && move.isAccepted();
}

// Under the node's text, or below every node for an empty name.
QPoint pointOf(Harness &h, const QString &target)
{
    TCatalogueTreeView *view = h.form.EditGamesTreeView;
    // This is the viewport's bottom 5 pixels. The tests rely on the nodes ending above that row,
    // so a point there is empty space below every node.
    if (target.isEmpty())
        return QPoint(10, view->viewport()->height() - 5);
    const QModelIndex node = h.node(target);
    // The view scrolls to the node first so that its visual rectangle lies inside the viewport. A
    // node off screen would give a point outside the viewport, where no event would reach it.
    view->scrollTo(node);
    return view->visualRect(node).center();
}

} // namespace

// This is a Qt Test class: each private slot runs as a test, and each slot ending in _data
// supplies the rows that the slot of the same name reads with QFETCH.
class TestEditTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insert_data();
    void insert();
    void remove_data();
    void remove();
    void moveButtonTargets_data();
    void moveButtonTargets();
    void moveButtons_data();
    void moveButtons();
    void drops_data();
    void drops();
    void dropsOnlyNodesOfThisTree();
    void movesExpandAndCollapse();
    void autoScrollDirection_data();
    void autoScrollDirection();
    void scrollsWhileDraggingNearAnEdge();
    void treeMirrorsTheWorkingCopy_data();
    void treeMirrorsTheWorkingCopy();
};

void TestEditTree::insert_data()
{
    // The tag selects the kind of entry: 0 inserts a game and 1 inserts a category, each through
    // its own menu action.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("expected");

    // In rows that insert inside Shooters, the top level after Shooters stays unchanged, so those
    // rows share this tail.
    const QString tail = u", Empty[], Zork"_s;
    // The expected strings use the describe format: entries are separated by commas, and brackets
    // list a category's entries, so an empty category shows as Name[].
    QTest::newRow("game, nothing selected: end of the top level")
        << 0 << QString() << Harness::catalogue() + u", New Game"_s;
    QTest::newRow("category, nothing selected: end of the top level")
        << 1 << QString() << Harness::catalogue() + u", New Category[]"_s;
    QTest::newRow("game, a category selected: its last entry")
        << 0 << u"Shooters"_s
        << u"Abe, Shooters[Doom, Classics[Wolfenstein], Quake, New Game]"_s + tail;
    QTest::newRow("category into a category")
        << 1 << u"Classics"_s
        << u"Abe, Shooters[Doom, Classics[Wolfenstein, New Category[]], Quake]"_s + tail;
    // Worked example: Zork is at top-level index 3, so the new game takes index 3 and Zork moves
    // to index 4.
    QTest::newRow("game, a game selected: just above it")
        << 0 << u"Zork"_s
        << u"Abe, Shooters[Doom, Classics[Wolfenstein], Quake], Empty[], New Game, Zork"_s;
    QTest::newRow("category, a game in a category selected: above it in that category")
        << 1 << u"Quake"_s
        << u"Abe, Shooters[Doom, Classics[Wolfenstein], New Category[], Quake]"_s + tail;
    QTest::newRow("game, the first game selected")
        << 0 << u"Abe"_s << u"New Game, "_s + Harness::catalogue();
}

void TestEditTree::insert()
{
    QFETCH(int, tag);
    QFETCH(QString, selected);
    QFETCH(QString, expected);

    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    // The bytes are read before the insert so that the check at the end can prove the insert wrote
    // nothing to disk.
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));
    // An empty name leaves nothing selected, as the nothing-selected rows expect.
    h.select(selected);

    (tag == 0 ? f.MenuInsertNewGame : f.PopupMenuInsertNewCategory)->trigger();

    QCOMPARE(h.working(), expected);
    QCOMPARE(h.fault(), QString());
    // The selection stays where it was; the new node is not selected but shown.
    QCOMPARE(h.selectedText(), selected);
    const QString name = tag == 0 ? u"New Game"_s : u"New Category"_s;
    const QModelIndex added = h.node(name);
    QVERIFY(added.isValid());
    // A non-empty visual rectangle shows that the new node was scrolled into view and that any
    // category holding it was expanded.
    QVERIFY(!f.EditGamesTreeView->visualRect(added).isEmpty());
    TGameEntry *entry = h.tree().entry(added);
    if (tag == 0) {
        auto *game = dynamic_cast<TGame *>(entry);
        QVERIFY(game);
        QCOMPARE(game->FileName, QString());
        QCOMPARE(game->GamePath, QString());
        QCOMPARE(game->GameParams, QString());
        QCOMPARE(game->IconLocation, QString());
    } else {
        auto *category = dynamic_cast<TGameList *>(entry);
        QVERIFY(category);
        // The category's file name is derived from its name with .ini appended, but the file
        // itself is only created on Apply.
        QCOMPARE(category->FileName, u"New Category.ini"_s);
        QCOMPARE(category->IconLocation, u"DEFAULTCATICON"_s);
        QCOMPARE(category->Count(), 0);
        // Its icons are loaded: the default category picture.
        QVERIFY(!category->SmallIcon.image().isNull());
        QVERIFY(!added.data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    // Nothing on disk until Apply.
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    QVERIFY(!QFileInfo::exists(h.path(u"New Category.ini"_s)));
}

void TestEditTree::remove_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a game") << u"Quake"_s
                            << u"Abe, Shooters[Doom, Classics[Wolfenstein]], Empty[], Zork"_s;
    QTest::newRow("a category with everything in it") << u"Shooters"_s << u"Abe, Empty[], Zork"_s;
    QTest::newRow("the last entry of a category")
        << u"Wolfenstein"_s << u"Abe, Shooters[Doom, Classics[], Quake], Empty[], Zork"_s;
    QTest::newRow("nothing selected: nothing") << QString() << Harness::catalogue();
}

void TestEditTree::remove()
{
    QFETCH(QString, selected);
    QFETCH(QString, expected);

    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    // The tester checks that the model's row-removal signals stay consistent while the entry is
    // removed; in QtTest mode any breach fails the test.
    QAbstractItemModelTester tester(&h.tree(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList files;
    QList<QByteArray> bytes;
    // The three catalogue files are snapshotted so that the test can show removal writes nothing
    // to disk.
    for (const QString &file : {u"Kelvaro.ini"_s, u"Shooters.ini"_s, u"Classics.ini"_s}) {
        files.append(file);
        bytes.append(readFile(h.path(file)));
    }
    h.select(selected);

    // No question: the entry goes at once.
    f.PopupMenuRemoveSelectedEntry->trigger();
    // The handler is called a second time after the action has already removed the selected entry
    // and left nothing selected. The expected tree shows exactly one removal, so the second call
    // also checks that removing with nothing selected does nothing.
    f.MenuRemoveSelectedEntryClick();

    QCOMPARE(h.working(), expected);
    QCOMPARE(h.fault(), QString());
    // No prompt was recorded, so removal asks no question.
    QVERIFY(h.host.fakePrompter.records.isEmpty());
    // Nothing selected afterwards: the empty state.
    QCOMPARE(h.selectedText(), QString());
    QVERIFY(!f.NameEdit->isEnabled());
    QVERIFY(!f.MenuRemoveSelectedEntry->isEnabled());
    // No file touched, the catalogue as it was.
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(readFile(h.path(files.at(i))), bytes.at(i));
    // host.root still describes the original catalogue: every edit went only into the working
    // copy.
    QCOMPARE(describe(h.host.root), Harness::catalogue());
}

void TestEditTree::moveButtonTargets_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    // The tag selects the direction: 0 moves up and 1 moves down.
    QTest::addColumn<int>("to"); // -1: nothing

    QTest::newRow("up, first") << 0 << 0 << 4 << -1;
    QTest::newRow("up, middle") << 0 << 2 << 4 << 1;
    QTest::newRow("up, last") << 0 << 3 << 4 << 2;
    // The target counts positions in the list before the entry is taken out. To pass the next
    // entry, a down move therefore targets index + 2 and an up move targets index - 1. Worked
    // example: the second to last of 4 (index 2) goes down to target 4, the end.
    QTest::newRow("down, first") << 1 << 0 << 4 << 2;
    QTest::newRow("down, middle") << 1 << 1 << 4 << 3;
    QTest::newRow("down, second to last: the end") << 1 << 2 << 4 << 4;
    QTest::newRow("down, last") << 1 << 3 << 4 << -1;
    QTest::newRow("down, only entry") << 1 << 0 << 1 << -1;
    QTest::newRow("up, only entry") << 0 << 0 << 1 << -1;
    QTest::newRow("down, first of two") << 1 << 0 << 2 << 2;
    // Index 4 is outside a list of 4, so there is no move.
    QTest::newRow("no such index") << 1 << 4 << 4 << -1;
}

void TestEditTree::moveButtonTargets()
{
    QFETCH(int, tag);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, to);
    // value_or(-1) turns the empty optional that means "no move" into the table's -1.
    QCOMPARE(MoveButtonTarget(tag, index, count).value_or(-1), to);
}

void TestEditTree::moveButtons_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("expected");

    // The top level holds Abe, Shooters, Empty, Zork.
    const QString shooters = u"Shooters[Doom, Classics[Wolfenstein], Quake]"_s;
    QTest::newRow("up, first: nothing") << u"Abe"_s << 0 << Harness::catalogue();
    QTest::newRow("up, middle") << u"Empty"_s << 0 << u"Abe, Empty[], "_s + shooters + u", Zork"_s;
    QTest::newRow("up, last") << u"Zork"_s << 0 << u"Abe, "_s + shooters + u", Zork, Empty[]"_s;
    QTest::newRow("down, first") << u"Abe"_s << 1 << shooters + u", Abe, Empty[], Zork"_s;
    QTest::newRow("down, middle") << u"Shooters"_s << 1
                                  << u"Abe, Empty[], "_s + shooters + u", Zork"_s;
    QTest::newRow("down, second to last: the last")
        << u"Empty"_s << 1 << u"Abe, "_s + shooters + u", Zork, Empty[]"_s;
    QTest::newRow("down, last: nothing") << u"Zork"_s << 1 << Harness::catalogue();
    // Within a category, and never out of it.
    QTest::newRow("in a category, down, second to last")
        << u"Classics"_s << 1
        << u"Abe, Shooters[Doom, Quake, Classics[Wolfenstein]], Empty[], Zork"_s;
    QTest::newRow("in a category, up, first: nothing") << u"Doom"_s << 0 << Harness::catalogue();
    QTest::newRow("only entry of a category: nothing")
        << u"Wolfenstein"_s << 1 << Harness::catalogue();
    QTest::newRow("nothing selected: nothing") << QString() << 1 << Harness::catalogue();
}

void TestEditTree::moveButtons()
{
    QFETCH(QString, selected);
    QFETCH(int, tag);
    QFETCH(QString, expected);

    Harness h;
    QVERIFY(h.readAndShow());
    QAbstractItemModelTester tester(&h.tree(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.select(selected);

    (tag == 0 ? h.form.MoveUpButton : h.form.MoveDownButton)->click();

    QCOMPARE(h.working(), expected);
    QCOMPARE(h.fault(), QString());
    // The moved node stays selected, with its subtree, its list expanded.
    QCOMPARE(h.selectedText(), selected);
    if (!selected.isEmpty()) {
        const QModelIndex node = h.node(selected);
        QCOMPARE(h.form.NameEdit->text(), selected);
        // Expansion is checked only when a move actually happened and the node sits inside a
        // category.
        if (expected != Harness::catalogue() && node.parent().isValid())
            QVERIFY(h.form.EditGamesTreeView->isExpanded(node.parent()));
    }
    // The catalogue itself is untouched; the move changed only the working copy.
    QCOMPARE(describe(h.host.root), Harness::catalogue());
}

void TestEditTree::drops_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target"); // empty: the space below the nodes
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("onto empty space: the last top-level entry")
        << u"Doom"_s << QString() << true
        << u"Abe, Shooters[Classics[Wolfenstein], Quake], Empty[], Zork, Doom"_s;
    QTest::newRow("onto a collapsed category: its last entry")
        << u"Abe"_s << u"Shooters"_s << true
        << u"Shooters[Doom, Classics[Wolfenstein], Quake, Abe], Empty[], Zork"_s;
    QTest::newRow("a category onto a category")
        << u"Classics"_s << u"Empty"_s << true
        << u"Abe, Shooters[Doom, Quake], Empty[Classics[Wolfenstein]], Zork"_s;
    QTest::newRow("onto a game in another category: just before it")
        << u"Zork"_s << u"Quake"_s << true
        << u"Abe, Shooters[Doom, Classics[Wolfenstein], Zork, Quake], Empty[]"_s;
    // Worked example: Abe (index 0) is dropped on Zork (index 3) and goes just before it. With Abe
    // taken out, Zork is at index 2, so Abe lands at index 2 and Zork moves to 3.
    QTest::newRow("onto a later game of its own list: just before it")
        << u"Abe"_s << u"Zork"_s << true
        << u"Shooters[Doom, Classics[Wolfenstein], Quake], "
           u"Empty[], Abe, Zork"_s;
    QTest::newRow("onto an earlier game of its own list")
        << u"Quake"_s << u"Doom"_s << true
        << u"Abe, Shooters[Quake, Doom, Classics[Wolfenstein]], Empty[], Zork"_s;
    // Dropping an entry on the category that holds it moves the entry to that category's end
    // instead of leaving it in place.
    QTest::newRow("onto the category that holds it: its end")
        << u"Doom"_s << u"Shooters"_s << true
        << u"Abe, Shooters[Classics[Wolfenstein], Quake, Doom], Empty[], Zork"_s;
    // These refused rows would put a node inside itself or inside its own subtree, so the view
    // rejects them already during the drag.
    QTest::newRow("a category onto itself: nothing")
        << u"Shooters"_s << u"Shooters"_s << false << Harness::catalogue();
    QTest::newRow("a category onto a game inside it: nothing")
        << u"Shooters"_s << u"Quake"_s << false << Harness::catalogue();
    QTest::newRow("a category onto a category inside it: nothing")
        << u"Shooters"_s << u"Classics"_s << false << Harness::catalogue();
    QTest::newRow("a category onto a node deeper inside it: nothing")
        << u"Shooters"_s << u"Wolfenstein"_s << false << Harness::catalogue();
    QTest::newRow("a game onto itself: nothing")
        << u"Quake"_s << u"Quake"_s << false << Harness::catalogue();
}

void TestEditTree::drops()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);

    Harness h;
    QVERIFY(h.readAndShow());
    QAbstractItemModelTester tester(&h.tree(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TCatalogueTreeView *view = h.form.EditGamesTreeView;
    // Every node is expanded so that every target has a visible rectangle to aim at.
    view->expandAll();
    // The tree of the collapsed-category case stays collapsed where it drops.
    if (target == u"Shooters"_s)
        view->collapse(h.node(u"Shooters"_s));
    h.select(dragged);
    const QPoint point = pointOf(h, target);

    // Refused drops are refused while dragging already; a drop there changes nothing.
    QCOMPARE(dragAndDrop(h.form, h.node(dragged), point), accepted);

    QCOMPARE(h.working(), expected);
    QCOMPARE(h.fault(), QString());
    QCOMPARE(h.selectedText(), dragged);
    QCOMPARE(h.form.NameEdit->text(), dragged);
    const QModelIndex node = h.node(dragged);
    // Whichever category ends up holding the dropped node is left expanded.
    if (node.parent().isValid())
        QVERIFY(view->isExpanded(node.parent()));
    QCOMPARE(describe(h.host.root), Harness::catalogue());
}

void TestEditTree::dropsOnlyNodesOfThisTree()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TCatalogueTreeView *view = h.form.EditGamesTreeView;
    h.select(u"Abe"_s);
    const QPoint onZork = pointOf(h, u"Zork"_s);

    // Text from another program, and a node of another tree of the same catalogue.
    QMimeData text;
    text.setText(u"Abe"_s);
    // Plain text from outside the tree is refused even though it matches a node's name.
    QVERIFY(!dragOver(view->viewport(), &text, onZork));
    // A second model built from the same working list produces data that names nodes of that
    // model. This tree must refuse to decode that data as one of its own nodes.
    TCatalogueTreeModel other;
    other.FillTreeFromList(*h.form.WorkingList);
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
    QVERIFY(foreign);
    QVERIFY(!h.tree().decodeDraggedNode(foreign.get()).isValid());
    QVERIFY(!dragOver(view->viewport(), foreign.get(), onZork));
    // A drop is sent without a preceding accepted move, so the drop handler has to refuse the
    // foreign data on its own.
    QDropEvent drop(QPointF(onZork), Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &drop);
    QCOMPARE(h.working(), Harness::catalogue());
    other.clear();

    // A press where there is no node selects nothing; moving from there with the button
    // down starts no drag (at most it selects what it passes) and moves nothing.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pointOf(h, QString()));
    QCOMPARE(h.selectedText(), QString());
    QTest::mouseMove(view->viewport(), onZork);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onZork);
    QCOMPARE(h.working(), Harness::catalogue());
    // The model gives no data for an invalid index, which is the case the empty QMimeData fallback
    // in dragAndDrop covers.
    QCOMPARE(std::unique_ptr<QMimeData>(h.tree().mimeData({QModelIndex()})).get(), nullptr);
    // Calling the drop handler directly with an invalid dragged index must leave the working copy
    // unchanged and report no fault.
    h.form.EditGamesTreeViewDragDrop(QModelIndex(), h.node(u"Zork"_s));
    QCOMPARE(h.working(), Harness::catalogue());
    QCOMPARE(h.fault(), QString());
}

void TestEditTree::movesExpandAndCollapse()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TCatalogueTreeView *view = h.form.EditGamesTreeView;
    // Persistent indexes follow their nodes as rows move, so the expansion of the same categories
    // can still be checked after the drags.
    const QPersistentModelIndex shooters = h.node(u"Shooters"_s);
    const QPersistentModelIndex classics = h.node(u"Classics"_s);
    view->expand(shooters);
    view->expand(classics);

    // The only entry out of Classics: Classics collapses; Empty, its new parent, expands.
    h.select(u"Wolfenstein"_s);
    dragAndDrop(h.form, h.node(u"Wolfenstein"_s), pointOf(h, u"Empty"_s));
    QCOMPARE(h.working(), u"Abe, Shooters[Doom, Classics[], Quake], Empty[Wolfenstein], Zork"_s);
    QVERIFY(!view->isExpanded(classics));
    QVERIFY(view->isExpanded(h.node(u"Empty"_s)));
    // A category moved keeps its subtree and its own state.
    view->expand(h.node(u"Empty"_s));
    h.select(u"Empty"_s);
    dragAndDrop(h.form, h.node(u"Empty"_s), pointOf(h, u"Doom"_s));
    QCOMPARE(h.working(), u"Abe, Shooters[Empty[Wolfenstein], Doom, Classics[], Quake], Zork"_s);
    QVERIFY(view->isExpanded(h.node(u"Empty"_s)));
    QVERIFY(view->isExpanded(shooters));
    QCOMPARE(h.selectedText(), u"Empty"_s);
    QCOMPARE(h.fault(), QString());
    // The catalogue's reading depth follows a category moved deeper.
    QCOMPARE(h.tree().parentListDepth(h.node(u"Wolfenstein"_s)), 2);

    // The end of every drag stops the scrolling.
    h.form.EditGamesTreeViewDragOver(QPoint(10, 2));
    QVERIFY(h.form.timer_autoscroll->isActive());
    // The signal is emitted directly, standing for the view reporting that a drag has finished.
    Q_EMIT view->dragEnded();
    QVERIFY(!h.form.timer_autoscroll->isActive());
}

void TestEditTree::autoScrollDirection_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("direction"); // AutoScroll
    // The height here matches the 300 passed to AutoScrollDirection. The rows show the rule: up
    // while y is below 15 (including above the tree), down while y is above height - 15, and no
    // scrolling in between.
    const int height = 300;
    QTest::newRow("top edge") << 0 << int(AutoScroll::Up);
    QTest::newRow("14 below the top") << 14 << int(AutoScroll::Up);
    QTest::newRow("15 below the top") << 15 << int(AutoScroll::None);
    QTest::newRow("middle") << 150 << int(AutoScroll::None);
    QTest::newRow("15 above the bottom") << height - 15 << int(AutoScroll::None);
    QTest::newRow("14 above the bottom") << height - 14 << int(AutoScroll::Down);
    QTest::newRow("bottom edge") << height - 1 << int(AutoScroll::Down);
    QTest::newRow("above the tree") << -3 << int(AutoScroll::Up);
}

void TestEditTree::autoScrollDirection()
{
    QFETCH(int, y);
    QFETCH(int, direction);
    QCOMPARE(int(AutoScrollDirection(y, 300)), direction);
}

void TestEditTree::scrollsWhileDraggingNearAnEdge()
{
    Harness h;
    // Sixty games overflow the viewport, so the scroll bar has a range to scroll through.
    for (int i = 0; i < 60; ++i)
        h.host.root.Add(std::make_unique<TGame>(u"Game %1"_s.arg(i), QString(), QString(),
                                                QString(), QString()));
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    TKVEditForm &f = h.form;
    QScrollBar *bar = f.EditGamesTreeView->verticalScrollBar();
    QVERIFY(bar->maximum() > 5);
    // Starting at 5 leaves room for two upward steps before the top.
    bar->setValue(5);
    const int height = f.EditGamesTreeView->viewport()->height();
    h.select(u"Game 10"_s);
    std::unique_ptr<QMimeData> data(h.tree().mimeData({h.node(u"Game 10"_s)}));

    // Within 15 pixels of the top: up, one line every 100 ms, while the pointer stays.
    QVERIFY(dragOver(f.EditGamesTreeView->viewport(), data.get(), QPoint(20, 3)));
    QVERIFY(f.ScrollUp);
    QVERIFY(f.timer_autoscroll->isActive());
    // The value falls from 5 to 3, which takes at least two ticks of 100 ms each; QTRY polls until
    // that happens or the timeout passes.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 3, 1000);
    // Moving within the zone keeps the rhythm rather than starting it again.
    QDragMoveEvent closer(QPoint(20, 1), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.EditGamesTreeView->viewport(), &closer);
    QVERIFY(f.timer_autoscroll->isActive());

    // Near the bottom: down.
    QDragMoveEvent bottom(QPoint(20, height - 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.EditGamesTreeView->viewport(), &bottom);
    QVERIFY(!f.ScrollUp);
    const int from = bar->value();
    // Two ticks in the bottom zone move the bar down by two lines.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), from + 2, 1000);

    // Elsewhere the timer stops.
    QDragMoveEvent middle(QPoint(20, height / 2), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.EditGamesTreeView->viewport(), &middle);
    QVERIFY(!f.timer_autoscroll->isActive());
    const int stopped = bar->value();
    // A wait of 250 ms would allow two ticks if the timer were still running, so an unchanged
    // value shows that it has stopped.
    QTest::qWait(250);
    QCOMPARE(bar->value(), stopped);

    // One tick is one line.
    f.ScrollUp = true;
    // The timer's slot is called directly, so one step can be checked without depending on the
    // timer's timing.
    f.timer_autoscrollTimer();
    QCOMPARE(bar->value(), stopped - 1);
}

void TestEditTree::treeMirrorsTheWorkingCopy_data()
{
    QTest::addColumn<quint32>("seed");
    // The seeds are fixed so that any failing sequence of steps can be replayed exactly.
    for (quint32 seed : {1u, 2u, 3u, 20240611u, 77777u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestEditTree::treeMirrorsTheWorkingCopy()
{
    QFETCH(quint32, seed);
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    TCatalogueTreeView *view = f.EditGamesTreeView;
    QAbstractItemModelTester tester(&h.tree(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QRandomGenerator random(seed);
    auto anyNode = [&]() -> QModelIndex {
        const int count = h.tree().nodeCount();
        // bounded(count + 1) yields 0 to count. The value count is one past the last node, which
        // gives an invalid index, so selections and drags also get tried with no node at all.
        const int pick = int(random.bounded(count + 1)); // count: none
        return h.tree().indexAtAbsolute(pick);
    };

    QStringList steps;
    for (int step = 0; step < 400; ++step) {
        QString what;
        // Out of the nine cases, inserts, moves and drops each get two, while select, remove and
        // rename get one each.
        switch (random.bounded(9)) {
        case 0:
            view->selectNode(anyNode());
            what = u"select "_s + h.selectedText();
            break;
        case 1:
        case 2: {
            const int tag = int(random.bounded(2));
            f.MenuInsertNewClick(tag);
            what = u"insert %1 at %2"_s.arg(tag).arg(h.selectedText());
            break;
        }
        case 3:
            what = u"remove "_s + h.selectedText();
            // Removal runs on only one of four remove picks, so overall only 1 step in 36 removes
            // an entry.
            if (random.bounded(4) == 0) // removing empties the tree too fast otherwise
                f.MenuRemoveSelectedEntryClick();
            break;
        case 4:
        case 5: {
            const int tag = int(random.bounded(2));
            what = u"move %1 %2"_s.arg(tag).arg(h.selectedText());
            f.MoveButtonClick(tag);
            break;
        }
        case 6:
        case 7: {
            const QModelIndex dragged = anyNode();
            const QModelIndex target = anyNode();
            // Both names are recorded before the drop, because the indexes may no longer be valid
            // after rows have moved.
            what = u"drop %1 onto %2"_s.arg(dragged.data().toString(), target.data().toString());
            view->selectNode(dragged);
            f.EditGamesTreeViewDragDrop(dragged, target);
            break;
        }
        case 8:
            // The name field is enabled only while an entry is selected, so setting its text here
            // is what performs the rename.
            if (f.NameEdit->isEnabled())
                f.NameEdit->setText(u"N%1"_s.arg(step));
            what = u"rename "_s + h.selectedText();
            break;
        }
        steps.append(what);
        const QString fault = h.fault();
        // On failure, the message lists the last five steps so the sequence that caused it can be
        // followed.
        QVERIFY2(fault.isEmpty(),
                 qPrintable(fault + u" after: "_s + steps.mid(steps.size() - 5).join(u"; "_s)));
        // After every step, the shown tree must match the working copy exactly.
        QCOMPARE(h.shown(), h.working());
    }
}

KELVARO_TEST_MAIN(TestEditTree)
#include "tst_edittree.moc"

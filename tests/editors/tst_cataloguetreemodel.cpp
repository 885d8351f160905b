// The catalogue as a tree for the list editors.

#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "platform/KelvaroError.h"

#include "mainwindow/ViewTestSupport.h"
#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QMimeData>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace ViewTestSupport;

namespace {

// Kelvaro.ini: Abe, Shooters[Doom, Classics[Wolfenstein], Quake], Empty[], Zork; every
// entry with an icon of its own, waiting to be drawn.
struct Catalogue
{
    Catalogue() : root(u"RootList"_s, QString(), u"/tmp/Kelvaro.ini"_s)
    {
        auto classics = category(u"Classics"_s, u"/i/classics.ico"_s);
        classics->Add(game(u"Wolfenstein"_s, {}, {}, u"/i/wolf.ico"_s));
        auto shooters = category(u"Shooters"_s, u"/i/shooters.ico"_s);
        shooters->Add(game(u"Doom"_s, {}, {}, u"/i/doom.ico"_s));
        shooters->Add(std::move(classics));
        shooters->Add(game(u"Quake"_s, {}, {}, u"/i/quake.ico"_s));
        root.Add(game(u"Abe"_s, {}, {}, u"/i/abe.ico"_s));
        root.Add(std::move(shooters));
        root.Add(category(u"Empty"_s, u"/i/empty.ico"_s));
        root.Add(game(u"Zork"_s, {}, {}, u"/i/zork.ico"_s));
        loadAll(root);
    }

    void loadAll(TGameList &list)
    {
        for (const auto &entry : list.Entries) {
            loadIcons(*entry, source);
            if (auto *sub = dynamic_cast<TGameList *>(entry.get()))
                loadAll(*sub);
        }
    }

    TGameList &shooters() const { return static_cast<TGameList &>(*root.Items(1)); }
    TGameList &classics() const { return static_cast<TGameList &>(*shooters().Items(1)); }

    CountingIconSource source;
    TRootList root;
};

// The tree in the form of CatalogueFixtures::describe: "Abe, Shooters[Doom, ...], Zork".
QString describeTree(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        QString part = node.data().toString();
        if (!(model.flags(node) & Qt::ItemNeverHasChildren))
            part += u'[' + describeTree(model, node) + u']';
        parts.append(part);
    }
    return parts.join(u", "_s);
}

// Every node, parents before their children, siblings in order.
void walk(const QAbstractItemModel &model, const QModelIndex &parent, QModelIndexList &out)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        out.append(node);
        walk(model, node, out);
    }
}

QRgb middlePixel(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32)
        .pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TestCatalogueTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillShowsEveryEntryInOrder();
    void nodesReferToTheLiveEntries();
    void iconsAreTheEntriesSmallIconsMadeOnDemand();
    void passesTheModelTester();
    void absoluteIndexCountsEveryNode();
    void parentListAndDepth();
    void snapshotAndClear();
    void viewShowsNodesCollapsed();
    void expandingALargeCategoryDecodesOnlyTheNodesOnScreen();
    void nodeWidthsFollowTheFontAndTheNames();
    void editingChangesCatalogueAndTreeTogether();
    void refusedEditsChangeNothing();
    void dragDataNamesANodeOfThisModel();
};

void TestCatalogueTreeModel::fillShowsEveryEntryInOrder()
{
    Catalogue c;
    TCatalogueTreeModel model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rootList(), nullptr);

    model.FillTreeFromList(c.root);
    QCOMPARE(model.rootList(), &c.root);
    QCOMPARE(describeTree(model), CatalogueFixtures::describe(c.root));
    QCOMPARE(describeTree(model),
             u"Abe, Shooters[Doom, Classics[Wolfenstein], Quake], Empty[], Zork"_s);
    QCOMPARE(model.nodeCount(), 8);
    // An empty category has no children to expand; a game can never have any.
    const QModelIndex empty = model.index(2, 0);
    QVERIFY(!model.hasChildren(empty));
    QVERIFY(!(model.flags(empty) & Qt::ItemNeverHasChildren));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemNeverHasChildren);
    // Read-only nodes.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    // Filling again shows the list given, not both.
    TGameList other(u"Other"_s, QString(), u"Other.ini"_s);
    other.Add(game(u"Lone"_s));
    model.FillTreeFromList(other);
    QCOMPARE(describeTree(model), u"Lone"_s);
    QCOMPARE(model.nodeCount(), 1);
}

void TestCatalogueTreeModel::nodesReferToTheLiveEntries()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);

    const QModelIndex shooters = model.index(1, 0);
    const QModelIndex classics = model.index(1, 0, shooters);
    const QModelIndex wolfenstein = model.index(0, 0, classics);
    QCOMPARE(model.entry(model.index(0, 0)), c.root.Items(0));
    QCOMPARE(model.entry(shooters), &c.shooters());
    QCOMPARE(model.category(shooters), &c.shooters());
    QCOMPARE(model.category(model.index(0, 0)), nullptr);
    QCOMPARE(model.entry(wolfenstein), c.classics().Items(0));
    QCOMPARE(model.entry(QModelIndex()), nullptr);

    // Not a copy: a name changed in the catalogue is what the node shows.
    c.classics().Items(0)->Name = u"Wolfenstein 3D"_s;
    QCOMPARE(wolfenstein.data().toString(), u"Wolfenstein 3D"_s);
}

void TestCatalogueTreeModel::iconsAreTheEntriesSmallIconsMadeOnDemand()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);
    // Filling decodes nothing.
    QCOMPARE(c.source.total, 0);

    QModelIndexList nodes;
    walk(model, {}, nodes);
    for (const QModelIndex &node : nodes) {
        const auto icon = node.data(Qt::DecorationRole).value<QIcon>();
        QVERIFY2(!icon.isNull(), qPrintable(node.data().toString()));
        const QImage drawn = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(drawn.size(), QSize(16, 16));
        QCOMPARE(middlePixel(drawn), middlePixel(model.entry(node)->SmallIcon.image()));
    }
    // One extraction per entry, however often a node is drawn.
    QCOMPARE(c.source.total, 8);
    nodes.first().data(Qt::DecorationRole);
    QCOMPARE(c.source.total, 8);
}

void TestCatalogueTreeModel::passesTheModelTester()
{
    Catalogue c;
    TCatalogueTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FillTreeFromList(c.root);
    QModelIndexList nodes;
    walk(model, {}, nodes);
    for (const QModelIndex &node : nodes)
        QVERIFY(node.data(Qt::DecorationRole).isValid());
    model.FillTreeFromList(c.shooters());
    model.clear();
    model.FillTreeFromList(c.root);
}

void TestCatalogueTreeModel::absoluteIndexCountsEveryNode()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);

    QModelIndexList nodes;
    walk(model, {}, nodes);
    QCOMPARE(nodes.size(), model.nodeCount());
    QStringList order;
    for (int i = 0; i < nodes.size(); ++i) {
        QCOMPARE(model.absoluteIndex(nodes.at(i)), i);
        QCOMPARE(model.indexAtAbsolute(i), nodes.at(i));
        order.append(model.indexAtAbsolute(i).data().toString());
    }
    QCOMPARE(order, QStringList({u"Abe"_s, u"Shooters"_s, u"Doom"_s, u"Classics"_s,
                                 u"Wolfenstein"_s, u"Quake"_s, u"Empty"_s, u"Zork"_s}));
    QVERIFY(!model.indexAtAbsolute(-1).isValid());
    QVERIFY(!model.indexAtAbsolute(model.nodeCount()).isValid());
    QCOMPARE(model.absoluteIndex(QModelIndex()), -1);

    model.clear();
    QCOMPARE(model.nodeCount(), 0);
    QVERIFY(!model.indexAtAbsolute(0).isValid());
}

void TestCatalogueTreeModel::parentListAndDepth()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);

    const QModelIndex abe = model.index(0, 0);
    const QModelIndex shooters = model.index(1, 0);
    const QModelIndex classics = model.index(1, 0, shooters);
    const QModelIndex wolfenstein = model.index(0, 0, classics);
    QCOMPARE(model.parentList(abe), &c.root);
    QCOMPARE(model.parentListDepth(abe), 0);
    QCOMPARE(model.parentList(shooters), &c.root);
    QCOMPARE(model.parentList(classics), &c.shooters());
    QCOMPARE(model.parentListDepth(classics), 1);
    QCOMPARE(model.parentList(wolfenstein), &c.classics());
    QCOMPARE(model.parentListDepth(wolfenstein), 2);
    QCOMPARE(model.parentList(QModelIndex()), nullptr);
    QCOMPARE(model.parentListDepth(QModelIndex()), -1);
}

void TestCatalogueTreeModel::snapshotAndClear()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);

    // An entry inserted behind the model's back changes nothing the views were told.
    c.shooters().Insert(game(u"Heretic"_s), 0);
    const QModelIndex shooters = model.index(1, 0);
    QCOMPARE(model.rowCount(shooters), 3);
    QCOMPARE(model.index(0, 0, shooters).data().toString(), u"Doom"_s);
    // A new fill shows it.
    model.FillTreeFromList(c.root);
    QCOMPARE(describeTree(model),
             u"Abe, Shooters[Heretic, Doom, Classics[Wolfenstein], Quake], Empty[], Zork"_s);

    // Cleared, the model refers to no entry: the catalogue may go.
    model.clear();
    c.root.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rootList(), nullptr);
    QVERIFY(!model.index(0, 0).isValid());
}

void TestCatalogueTreeModel::viewShowsNodesCollapsed()
{
    Catalogue c;
    TCatalogueTreeModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(273, 321);
    view.show();
    model.FillTreeFromList(c.root);
    view.expandAll();
    // A new fill starts collapsed again, as every fill of the dialogs' trees does.
    model.FillTreeFromList(c.root);
    QModelIndexList nodes;
    walk(model, {}, nodes);
    for (const QModelIndex &node : nodes)
        QVERIFY2(!view.isExpanded(node), qPrintable(node.data().toString()));
    // Only the top level is laid out: the first row of Shooters is not on screen.
    QVERIFY(view.visualRect(model.index(0, 0, model.index(1, 0))).isEmpty());
}

void TestCatalogueTreeModel::expandingALargeCategoryDecodesOnlyTheNodesOnScreen()
{
    CountingIconSource source;
    TRootList root(u"RootList"_s, QString(), u"/tmp/Kelvaro.ini"_s);
    auto big = category(u"Big"_s);
    for (int i = 0; i < 3000; ++i) {
        auto entry =
            game(u"Game with a rather long name number %1"_s.arg(i), {}, {}, u"/i/%1.ico"_s.arg(i));
        loadIcons(*entry, source);
        big->Add(std::move(entry));
    }
    root.Add(std::move(big));
    TCatalogueTreeModel model;
    model.FillTreeFromList(root);
    TCatalogueTreeView view;
    view.setModel(&model);
    view.resize(273, 321);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.expand(model.index(0, 0));
    view.scrollTo(model.index(2999, 0, model.index(0, 0)));
    view.repaint();
    QCoreApplication::processEvents();
    // The column grew to the long names (they scroll rather than being cut) ...
    QVERIFY(view.columnWidth(0) > view.viewport()->width());
    // ... and only the nodes drawn decoded their icons: the first screen and the last.
    QVERIFY2(source.total < 60, qPrintable(QString::number(source.total)));
    QCOMPARE(source.extractions.value(u"/i/2999.ico"_s), 1);
}

void TestCatalogueTreeModel::nodeWidthsFollowTheFontAndTheNames()
{
    Catalogue c;
    c.root.Items(0)->Name = u"A name long enough to set the column's width"_s;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);
    TCatalogueTreeView view;
    view.setModel(&model);
    view.resize(150, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const int width = view.columnWidth(0);
    QVERIFY(width > 150);

    // A larger font (a new skin, say): the names are measured again.
    QFont font = view.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    view.setFont(font);
    QTRY_VERIFY(view.columnWidth(0) > width * 3 / 2);
    // A longer name widens the column once the view hears of it.
    const int wider = view.columnWidth(0);
    c.root.Items(0)->Name += u" and then some more words"_s;
    model.entryChanged(model.index(0, 0));
    QTRY_VERIFY(view.columnWidth(0) > wider);
}

void TestCatalogueTreeModel::editingChangesCatalogueAndTreeTogether()
{
    Catalogue c;
    TCatalogueTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FillTreeFromList(c.root);
    const QPersistentModelIndex wolfenstein =
        model.index(0, 0, model.index(1, 0, model.index(1, 0)));
    const QPersistentModelIndex zork = model.index(3, 0);
    QCOMPARE(model.parentListDepth(wolfenstein), 2);

    // Classics (with Wolfenstein) to the end of the top level: the nodes inside follow.
    const QModelIndex classics =
        model.moveEntry(model.index(1, 0, model.index(1, 0)), QModelIndex(), 4);
    QCOMPARE(CatalogueFixtures::describe(c.root),
             u"Abe, Shooters[Doom, Quake], Empty[], Zork, Classics[Wolfenstein]"_s);
    QCOMPARE(describeTree(model), CatalogueFixtures::describe(c.root));
    QCOMPARE(classics, model.index(4, 0));
    QCOMPARE(wolfenstein.data().toString(), u"Wolfenstein"_s);
    QCOMPARE(wolfenstein.parent(), classics);
    QCOMPARE(model.parentListDepth(wolfenstein), 1);
    QCOMPARE(model.absoluteIndex(wolfenstein), 7);
    QCOMPARE(model.indexAtAbsolute(7), QModelIndex(wolfenstein));

    // Within one list, the to-index counts before the entry is taken out.
    QCOMPARE(model.moveEntry(model.index(0, 0), QModelIndex(), 3), model.index(2, 0));
    QCOMPARE(describeTree(model),
             u"Shooters[Doom, Quake], Empty[], Abe, Zork, Classics[Wolfenstein]"_s);
    // Staying put is no move at all.
    QCOMPARE(model.moveEntry(zork, QModelIndex(), 4), QModelIndex(zork));
    QCOMPARE(model.moveEntry(zork, QModelIndex(), 3), QModelIndex(zork));

    // A category inserted with entries of its own brings their nodes.
    auto racing = category(u"Racing"_s);
    racing->Add(game(u"Outrun"_s));
    const QModelIndex inserted = model.insertEntry(model.index(1, 0), 0, std::move(racing));
    QCOMPARE(describeTree(model),
             u"Shooters[Doom, Quake], Empty[Racing[Outrun]], Abe, Zork, Classics[Wolfenstein]"_s);
    QCOMPARE(CatalogueFixtures::describe(c.root), describeTree(model));
    QCOMPARE(model.parentListDepth(model.index(0, 0, inserted)), 2);
    QCOMPARE(model.nodeCount(), 10);
    QCOMPARE(model.absoluteIndex(zork), 7);

    // Removing a category discards everything in it.
    model.removeEntry(model.index(0, 0));
    QCOMPARE(describeTree(model), u"Empty[Racing[Outrun]], Abe, Zork, Classics[Wolfenstein]"_s);
    QCOMPARE(CatalogueFixtures::describe(c.root), describeTree(model));
    QCOMPARE(model.nodeCount(), 7);
    QCOMPARE(model.absoluteIndex(wolfenstein), 6);
    QCOMPARE(model.indexAtAbsolute(6), QModelIndex(wolfenstein));
}

void TestCatalogueTreeModel::refusedEditsChangeNothing()
{
    Catalogue c;
    TCatalogueTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FillTreeFromList(c.root);
    const QString before = CatalogueFixtures::describe(c.root);
    const QModelIndex shooters = model.index(1, 0);
    const QModelIndex classics = model.index(1, 0, shooters);

    // A category into itself or below itself.
    QVERIFY_THROWS_EXCEPTION(KelvaroError, model.moveEntry(shooters, shooters, 0));
    QVERIFY_THROWS_EXCEPTION(KelvaroError, model.moveEntry(shooters, classics, 1));
    // Indexes out of range.
    QVERIFY_THROWS_EXCEPTION(ListIndexError, model.moveEntry(model.index(0, 0), shooters, 4));
    QVERIFY_THROWS_EXCEPTION(ListIndexError, model.insertEntry(shooters, 4, game(u"X"_s)));
    // Into a game's node, or nothing to move.
    QVERIFY_THROWS_EXCEPTION(KelvaroError, model.insertEntry(model.index(0, 0), 0, game(u"X"_s)));
    QVERIFY_THROWS_EXCEPTION(KelvaroError, model.moveEntry(QModelIndex(), QModelIndex(), 0));
    model.removeEntry(QModelIndex());

    QCOMPARE(CatalogueFixtures::describe(c.root), before);
    QCOMPARE(describeTree(model), before);
    QCOMPARE(model.nodeCount(), 8);
}

void TestCatalogueTreeModel::dragDataNamesANodeOfThisModel()
{
    Catalogue c;
    TCatalogueTreeModel model;
    model.FillTreeFromList(c.root);
    const QModelIndex wolfenstein = model.index(0, 0, model.index(1, 0, model.index(1, 0)));
    QCOMPARE(model.mimeTypes(), QStringList{TCatalogueTreeModel::NodeMimeType});
    QCOMPARE(model.supportedDragActions(), Qt::MoveAction);

    std::unique_ptr<QMimeData> data(model.mimeData({wolfenstein}));
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{TCatalogueTreeModel::NodeMimeType});
    QCOMPARE(model.decodeDraggedNode(data.get()), wolfenstein);
    // No node, another model of the same catalogue, damaged data: nothing.
    QCOMPARE(std::unique_ptr<QMimeData>(model.mimeData({})).get(), nullptr);
    TCatalogueTreeModel other;
    other.FillTreeFromList(c.root);
    QVERIFY(!other.decodeDraggedNode(data.get()).isValid());
    QMimeData damaged;
    damaged.setData(TCatalogueTreeModel::NodeMimeType,
                    data->data(TCatalogueTreeModel::NodeMimeType).left(9));
    QVERIFY(!model.decodeDraggedNode(&damaged).isValid());
    // A path that no longer leads to a node.
    model.removeEntry(model.index(1, 0));
    QVERIFY(!model.decodeDraggedNode(data.get()).isValid());
    QVERIFY(!model.decodeDraggedNode(nullptr).isValid());
}

KELVARO_TEST_MAIN(TestCatalogueTreeModel)
#include "tst_cataloguetreemodel.moc"

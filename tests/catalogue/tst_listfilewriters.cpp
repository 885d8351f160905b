// Where the writers put list files: the file the reader read and will read again, for
// nested categories whose relative list file names stand in list files outside the
// program directory.
#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"

#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// Every file below the directory, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &directory)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(directory).relativeFilePath(path), readFile(path));
    }
    return files;
}

std::unique_ptr<TGame> game(const QString &name)
{
    return std::make_unique<TGame>(name, name.toLower() + u".exe"_s, QString(), QString(),
                                   QString());
}

TGameList &category(TGameList &list, int index)
{
    auto *found = dynamic_cast<TGameList *>(list.Items(index));
    Q_ASSERT(found);
    return *found;
}

// A catalogue whose categories keep their list files in a folder of the program
// directory, named relatively from there:
//   Kelvaro.ini      Outer (sub/outer.ini), Arcade (arcade.ini)
//   sub/outer.ini    Inner (inner.ini: for the reader, sub/inner.ini), Pong
//   sub/inner.ini    Quake, Doom
//   arcade.ini       Pac-Man
bool writeNestedCatalogue(const QString &programDir)
{
    return writeListFile(programDir + u"Kelvaro.ini"_s,
                         categorySection(u"Outer"_s, u"sub/outer.ini"_s) +
                             categorySection(u"Arcade"_s, u"arcade.ini"_s)) &&
           writeListFile(programDir + u"sub/outer.ini"_s,
                         categorySection(u"Inner"_s, u"inner.ini"_s) +
                             gameSection(u"Pong"_s, u"pong.exe"_s)) &&
           writeListFile(programDir + u"sub/inner.ini"_s,
                         gameSection(u"Quake"_s, u"quake.exe"_s) +
                             gameSection(u"Doom"_s, u"doom.exe"_s)) &&
           writeListFile(programDir + u"arcade.ini"_s, gameSection(u"Pac-Man"_s, u"pac-man.exe"_s));
}

const QStringList NestedFiles = {u"Kelvaro.ini"_s, u"arcade.ini"_s, u"sub/inner.ini"_s,
                                 u"sub/outer.ini"_s};

// A change made through the catalogue's routines, which save it.
using Edit = std::function<void(FakeCatalogueHost &)>;
// A change made in the Edit Gamelists dialog's working copy.
using CopyEdit = std::function<void(TRootList &)>;

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(CopyEdit)

class TestListFileWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedChangesToANestedListAreReadBack_data();
    void savedChangesToANestedListAreReadBack();
    void saveAllWritesWhereTheNextReadLooks_data();
    void saveAllWritesWhereTheNextReadLooks();
    void saveOfOneList_data();
    void saveOfOneList();
    void linkedListFileNamesResolveBesideTheLink();
    void programDirectoryCatalogueIsWrittenAsBefore();
};

void TestListFileWriters::savedChangesToANestedListAreReadBack_data()
{
    QTest::addColumn<int>("autoSort");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("reread");

    const auto inner = [](FakeCatalogueHost &h) -> TGameList & {
        return category(category(h.root, 0), 0);
    };
    QTest::newRow("InsertEntryAndSave") << 0 << Edit([inner](FakeCatalogueHost &h) {
        QVERIFY(InsertEntryAndSave(h, inner(h), game(u"Abe"_s), 1));
    }) << u"Outer[Inner[Quake, Abe, Doom], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("InsertEntryAndSave, AutoSort") << 1 << Edit([inner](FakeCatalogueHost &h) {
        QVERIFY(InsertEntryAndSave(h, inner(h), game(u"Abe"_s), 0));
    }) << u"Outer[Inner[Abe, Doom, Quake], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("RemoveEntryAndSave") << 0 << Edit([inner](FakeCatalogueHost &h) {
        RemoveEntryAndSave(h, inner(h), inner(h).Items(0));
    }) << u"Outer[Inner[Doom], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("DeleteAt") << 0 << Edit([inner](FakeCatalogueHost &h) {
        inner(h).DeleteAt(1, h.programDir());
    }) << u"Outer[Inner[Quake], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("SortAndSave") << 0 << Edit([inner](FakeCatalogueHost &h) {
        QVERIFY(SortAndSave(h, inner(h)));
    }) << u"Outer[Inner[Doom, Quake], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("game renamed, Save") << 0 << Edit([inner](FakeCatalogueHost &h) {
        inner(h).Items(0)->Name = u"Quake II"_s;
        inner(h).Save(h.programDir());
    }) << u"Outer[Inner[Quake II, Doom], Pong], Arcade[Pac-Man]"_s;
    QTest::newRow("game renamed, SaveAll") << 0 << Edit([inner](FakeCatalogueHost &h) {
        inner(h).Items(0)->Name = u"Quake II"_s;
        h.root.SaveAll(h.programDir());
    }) << u"Outer[Inner[Quake II, Doom], Pong], Arcade[Pac-Man]"_s;
}

// A list file named relatively inside a list file of another directory is written
// where the reader found it: the change is there on the next read, and no stray file
// appears beside the root list.
void TestListFileWriters::savedChangesToANestedListAreReadBack()
{
    QFETCH(int, autoSort);
    QFETCH(Edit, edit);
    QFETCH(QString, reread);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.autoSortValue = autoSort;
    QVERIFY(writeNestedCatalogue(host.dir));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Outer[Inner[Quake, Doom], Pong], Arcade[Pac-Man]"_s);

    edit(host);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(filesUnder(dir.path()).keys(), NestedFiles);

    ReadGameLists(host);
    QCOMPARE(describe(host.root), reread);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

void TestListFileWriters::saveAllWritesWhereTheNextReadLooks_data()
{
    QTest::addColumn<CopyEdit>("edit");
    QTest::addColumn<QString>("reread");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("changedFile");
    QTest::addColumn<QStringList>("changedContent");

    // Inner's name stays "inner.ini"; beside the root list that is another file.
    QTest::newRow("category moved up to the root")
        << CopyEdit([](TRootList &copy) { category(copy, 0).MoveEntry(copy, 0, 2); })
        << u"Outer[Pong], Arcade[Pac-Man], Inner[Quake, Doom]"_s
        << QStringList{u"Kelvaro.ini"_s, u"arcade.ini"_s, u"inner.ini"_s, u"sub/inner.ini"_s,
                       u"sub/outer.ini"_s}
        << u"inner.ini"_s
        << gameSection(u"Quake"_s, u"quake.exe"_s) + gameSection(u"Doom"_s, u"doom.exe"_s);
    QTest::newRow("category moved down into the folder")
        << CopyEdit([](TRootList &copy) { copy.MoveEntry(category(copy, 0), 1, 0); })
        << u"Outer[Arcade[Pac-Man], Inner[Quake, Doom], Pong]"_s
        << QStringList{u"Kelvaro.ini"_s, u"arcade.ini"_s, u"sub/arcade.ini"_s, u"sub/inner.ini"_s,
                       u"sub/outer.ini"_s}
        << u"sub/arcade.ini"_s << gameSection(u"Pac-Man"_s, u"pac-man.exe"_s);
    QTest::newRow("list file renamed")
        << CopyEdit([](TRootList &copy) {
               TGameList &inner = category(category(copy, 0), 0);
               inner.FileName = u"renamed.ini"_s;
               inner.Items(1)->Name = u"Doom II"_s;
           })
        << u"Outer[Inner[Quake, Doom II], Pong], Arcade[Pac-Man]"_s
        << QStringList{u"Kelvaro.ini"_s, u"arcade.ini"_s, u"sub/inner.ini"_s, u"sub/outer.ini"_s,
                       u"sub/renamed.ini"_s}
        << u"sub/renamed.ini"_s
        << gameSection(u"Quake"_s, u"quake.exe"_s) + gameSection(u"Doom II"_s, u"doom.exe"_s);
    QTest::newRow("category and its parent moved")
        << CopyEdit([](TRootList &copy) {
               // Outer goes into Arcade: its own file stays named "sub/outer.ini",
               // which now lies beside arcade.ini, in the program directory still.
               copy.MoveEntry(category(copy, 1), 0, 0);
               category(category(category(copy, 0), 0), 0).Items(0)->Name = u"Quake II"_s;
           })
        << u"Arcade[Outer[Inner[Quake II, Doom], Pong], Pac-Man]"_s << NestedFiles
        << u"sub/inner.ini"_s
        << gameSection(u"Quake II"_s, u"quake.exe"_s) + gameSection(u"Doom"_s, u"doom.exe"_s);
}

// "Apply" of the Edit Gamelists dialog: the working copy, changed, is assigned to the
// catalogue and every list file is written. Each category's file is the one the next
// read looks for, its name kept as written.
void TestListFileWriters::saveAllWritesWhereTheNextReadLooks()
{
    QFETCH(CopyEdit, edit);
    QFETCH(QString, reread);
    QFETCH(QStringList, files);
    QFETCH(QString, changedFile);
    QFETCH(QStringList, changedContent);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeNestedCatalogue(host.dir));
    ReadGameLists(host);

    TRootList copy{QString(), QString(), QString()};
    copy.Assign(host.root);
    edit(copy);
    host.root.Assign(copy);
    host.root.SaveAll(host.programDir());

    const QMap<QString, QByteArray> written = filesUnder(dir.path());
    QCOMPARE(written.keys(), files);
    QCOMPARE(written.value(changedFile), utf16le(crlfLines(changedContent)));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), reread);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

void TestListFileWriters::saveOfOneList_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("written");

    // Each edit saves one list; `written` is the file that must have been written.
    QTest::newRow("name unchanged since the read") << Edit([](FakeCatalogueHost &h) {
        TGameList &inner = category(category(h.root, 0), 0);
        // What was read counts as changed (a list that holds what was read is not
        // written at all).
        inner.ReadDigest.clear();
        inner.Save(h.dir);
    }) << u"sub/inner.ini"_s;
    QTest::newRow("renamed: beside the list file that names it") << Edit([](FakeCatalogueHost &h) {
        TGameList &inner = category(category(h.root, 0), 0);
        inner.FileName = u"renamed.ini"_s;
        inner.Save(h.dir);
    }) << u"sub/renamed.ini"_s;
    QTest::newRow("moved to the root: beside the root list") << Edit([](FakeCatalogueHost &h) {
        category(h.root, 0).MoveEntry(h.root, 0, 0);
        category(h.root, 0).Save(h.dir);
    }) << u"inner.ini"_s;
    QTest::newRow("never read: in the program directory") << Edit([](FakeCatalogueHost &h) {
        TGameList list(u"New"_s, QString(), u"inner.ini"_s);
        list.Add(game(u"Quake"_s));
        list.Add(game(u"Doom"_s));
        list.Save(h.dir);
    }) << u"inner.ini"_s;
    QTest::newRow("in a list never read: in the program directory")
        << Edit([](FakeCatalogueHost &h) {
               TGameList holder(u"Holder"_s, QString(), u"holder.ini"_s);
               category(h.root, 0).MoveEntry(holder, 0, 0);
               category(holder, 0).Save(h.dir);
           })
        << u"inner.ini"_s;
}

// Save of one list writes the file it was read from; a list file renamed or moved
// since is written where the next read will look, as far as the list knows the list
// file that names it; a list with no such knowledge is written against the program
// directory.
void TestListFileWriters::saveOfOneList()
{
    QFETCH(Edit, edit);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeNestedCatalogue(host.dir));
    // Written as Kelvaro would not write it, so that a save changes the bytes.
    QVERIFY(writeFile(host.dir + u"sub/inner.ini"_s,
                      "[Quake]\r\nType=Game\r\nGameFile=quake.exe\r\nGamePath=\r\nGameParams=\r\n"
                      "GameIcon=\r\n[Doom]\r\nType=Game\r\nGameFile=doom.exe\r\nGamePath=\r\n"
                      "GameParams=\r\nGameIcon=\r\n"));
    ReadGameLists(host);
    const QMap<QString, QByteArray> before = filesUnder(dir.path());

    edit(host);
    QMap<QString, QByteArray> after = filesUnder(dir.path());
    QCOMPARE(after.take(written), utf16le(crlfLines(gameSection(u"Quake"_s, u"quake.exe"_s) +
                                                    gameSection(u"Doom"_s, u"doom.exe"_s))));
    QMap<QString, QByteArray> others = before;
    others.remove(written);
    QCOMPARE(after, others); // no other file written
}

// A list file reached through a symbolic link names its categories' files relative to
// the link's directory, as the reader reads them; saving writes through the link.
void TestListFileWriters::linkedListFileNamesResolveBesideTheLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.dir + u"Kelvaro.ini"_s,
                          categorySection(u"Outer"_s, u"sub/outer.ini"_s)));
    QVERIFY(writeListFile(host.dir + u"store/outer.ini"_s,
                          categorySection(u"Inner"_s, u"inner.ini"_s)));
    QVERIFY(writeListFile(host.dir + u"sub/inner.ini"_s, gameSection(u"Quake"_s)));
    if (!QFile::link(host.dir + u"store/outer.ini"_s, host.dir + u"sub/outer.ini"_s))
        QSKIP("this system cannot make symbolic links here");
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Outer[Inner[Quake]]"_s);

    category(category(host.root, 0), 0).Items(0)->Name = u"Quake II"_s;
    category(host.root, 0).Add(game(u"Pong"_s));
    host.root.SaveAll(host.programDir());

    QCOMPARE(filesUnder(dir.path()).keys(), QStringList({u"Kelvaro.ini"_s, u"store/outer.ini"_s,
                                                         u"sub/inner.ini"_s, u"sub/outer.ini"_s}));
    QVERIFY(QFileInfo(host.dir + u"sub/outer.ini"_s).isSymLink());
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Outer[Inner[Quake II], Pong]"_s);
}

// Where every relative name lies in the program directory, reader and writers always
// named the same files: those are written exactly as before, byte for byte, and no
// other file appears.
void TestListFileWriters::programDirectoryCatalogueIsWrittenAsBefore()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    const QStringList root = gameSection(u"Abe"_s, u"abe.exe"_s) +
                             categorySection(u"Cat"_s, u"Cat.ini"_s) +
                             categorySection(u"Sub"_s, u"Sub.ini"_s, u"DEFAULTCATICON"_s);
    const QStringList cat =
        categorySection(u"Deep"_s, u"Deep.ini"_s) + gameSection(u"Doom"_s, u"doom.exe"_s);
    QVERIFY(writeListFile(host.dir + u"Kelvaro.ini"_s, root));
    QVERIFY(writeListFile(host.dir + u"Cat.ini"_s, cat));
    QVERIFY(writeListFile(host.dir + u"Deep.ini"_s, gameSection(u"Zork"_s, u"zork.exe"_s)));
    QVERIFY(writeListFile(host.dir + u"Sub.ini"_s, gameSection(u"Quake"_s, u"quake.exe"_s)));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Abe, Cat[Deep[Zork], Doom], Sub[Quake]"_s);
    QMap<QString, QByteArray> expected = filesUnder(dir.path());

    host.root.SaveAll(host.programDir());
    QCOMPARE(filesUnder(dir.path()), expected);

    TGameList &catList = category(host.root, 1);
    QVERIFY(InsertEntryAndSave(host, category(catList, 0), game(u"Abe II"_s), 1));
    expected[u"Deep.ini"_s] = utf16le(crlfLines(gameSection(u"Zork"_s, u"zork.exe"_s) +
                                                gameSection(u"Abe II"_s, u"abe ii.exe"_s)));
    QCOMPARE(filesUnder(dir.path()), expected);

    RemoveEntryAndSave(host, catList, catList.Items(1));
    expected[u"Cat.ini"_s] = utf16le(crlfLines(categorySection(u"Deep"_s, u"Deep.ini"_s)));
    QCOMPARE(filesUnder(dir.path()), expected);

    // Deep moves up to the root: its name still names the same file.
    TRootList copy{QString(), QString(), QString()};
    copy.Assign(host.root);
    category(copy, 1).MoveEntry(copy, 0, 3);
    host.root.Assign(copy);
    host.root.SaveAll(host.programDir());
    expected[u"Kelvaro.ini"_s] =
        utf16le(crlfLines(root + categorySection(u"Deep"_s, u"Deep.ini"_s)));
    expected.remove(u"Cat.ini"_s); // Cat is empty now: its list file goes
    QCOMPARE(filesUnder(dir.path()), expected);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

KELVARO_TEST_MAIN(TestListFileWriters)
#include "tst_listfilewriters.moc"

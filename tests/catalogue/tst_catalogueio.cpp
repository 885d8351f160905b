/*
 * Tests how the catalogue is read from and saved to list files. ReadGameLists loads a root list
 * file, and every category file it names, into a FakeCatalogueHost's root. The insert, remove and
 * sort helpers change a list in memory and then save it. Each test writes list files into a
 * QTemporaryDir through the fixtures, runs the code under test, and checks the outcome in three
 * ways: the tree through describe(), the bytes on disk, and what the host recorded (rebuilds,
 * terminations and the prompter's messages). Some tests drive ListReader directly to count list
 * files and set bounds, use CatalogueLock or the host's instanceLockHeld flag for locking, or
 * build a commit journal to stand for a killed save.
 */
#include "catalogue/CatalogueIO.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/GameClasses.h"
#include "platform/CommitJournal.h"
#include "platform/IniFile.h"
#include "platform/KelvaroError.h"

#include "support/CatalogueFixtures.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

// Registers SpecialFile with Qt's meta-type system so it can serve as a QTest data column and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(CatalogueFixtures::SpecialFile)

namespace {

const QString ReadFailureText =
    u"Error while reading ini files - possibly wrong file format.\n\rFix or delete the "
    u"corrupted file.\n\rKelvaro will now close.\n\r\n\rReported Error was: "_s;

// Expected text when a save cannot write a list file. For "missing/L.ini" it yields the "Could not
// access" line naming that file, followed by the request to ensure access.
QString couldNotAccess(const QString &fileName)
{
    return u"Could not access "_s + fileName + u"\n\rEnsure access is possible."_s;
}

// Builds a game with a name, an optional file, and three empty fields. It is returned owned so it
// can be moved into InsertEntryAndSave.
std::unique_ptr<TGame> game(const QString &name, const QString &file = {})
{
    return std::make_unique<TGame>(name, file, QString(), QString(), QString());
}

// The names along the first categories, depth by depth: how deep the nesting goes.
int nestingDepth(const TGameList &list)
{
    // Returns as soon as the first category at a level is found, so sibling categories are never
    // looked at. A list holding no category yields 0.
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
            return 1 + nestingDepth(*category);
    }
    return 0;
}

// Counts entries at every level. Games and categories both count, and each category's contents are
// added recursively.
int countEntries(const TGameList &list)
{
    // Count() covers this list's own entries, categories included; nested entries are added below.
    int count = list.Count();
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
            count += countEntries(*category);
    }
    return count;
}

} // namespace

// Qt Test case: each private slot is one test, and a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name.
class TestCatalogueIO : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheExampleCatalogue();
    void missingRootFileGivesAnEmptyCatalogue();
    void sectionTypes_data();
    void sectionTypes();
    void categoryFiles_data();
    void categoryFiles();
    void relativeCategoryFilesResolveBesideTheirListFile();
    void relativeIconsResolveBesideTheirListFile();
    void selfReferenceNestsTenLevels();
    void elevenLevelsOfOwnFiles();
    void manySelfReferencesStayBounded();
    void readStopsAtTheTotalBounds_data();
    void readStopsAtTheTotalBounds();
    void eightBitFileIsSavedAsUtf16();
    void longValuesAreCut();
    void longPathsAreRead();
    void readFailureReportsTheChainAndEnds();
    void listFilesThatAreNotRegularFiles_data();
    void listFilesThatAreNotRegularFiles();
    void listFilesThatAreTooLarge_data();
    void listFilesThatAreTooLarge();
    void readRemovesLeftoversWhileHoldingTheLock_data();
    void readRemovesLeftoversWhileHoldingTheLock();
    void rereadReplacesTheCatalogue();
    void startCompletesOrUndoesAKilledSave_data();
    void startCompletesOrUndoesAKilledSave();
    void unavailableLockIsToldOnce();
    void catalogueLockIsHeldOnlyWhileSaving();

    void insertEntryAndSave_data();
    void insertEntryAndSave();
    void insertEntryAndSaveFailures_data();
    void insertEntryAndSaveFailures();
    void removeEntryAndSave();
    void removeEntryAndSaveFailure();
    void sortAndSave();
    void sortAndSaveFailure();
};

// Reads a root holding one game, one category with an absolute file and one with a relative file
// that does not exist. Checks the fields exactly as written and the single rebuild after the read.
void TestCatalogueIO::readsTheExampleCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // Backslash paths and the ",0" icon suffix are stored verbatim; the comparisons below show no
    // path conversion on read.
    QVERIFY(writeListFile(
        dir.filePath(u"Kelvaro.ini"_s),
        gameSection(u"Abe"_s, u"D:\\Games\\Abe\\abe.exe"_s, u"D:\\Games\\Abe\\"_s, u"-w"_s,
                    u"D:\\Games\\Abe\\abe.exe,0"_s) +
            categorySection(u"Shooters"_s, dir.filePath(u"Shooters.ini"_s), u"DEFAULTCATICON"_s) +
            categorySection(u"Puzzles"_s, u"Puzzles.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"Shooters.ini"_s),
                          gameSection(u"Doom"_s, u"/g/doom.exe"_s) +
                              gameSection(u"Quake"_s, u"/g/quake.exe"_s)));

    // Reads only the root and the category files it names; Puzzles.ini is absent, so that category
    // stays empty without any message.
    ReadGameLists(host);

    QCOMPARE(describe(host.root), u"Abe, Shooters[Doom, Quake], Puzzles[]"_s);
    QCOMPARE(host.root.CategoryCount, 2);
    auto *abe = dynamic_cast<TGame *>(host.root.Items(0));
    QVERIFY(abe);
    QCOMPARE(abe->FileName, u"D:\\Games\\Abe\\abe.exe"_s);
    QCOMPARE(abe->GamePath, u"D:\\Games\\Abe\\"_s);
    QCOMPARE(abe->GameParams, u"-w"_s);
    QCOMPARE(abe->IconLocation, u"D:\\Games\\Abe\\abe.exe,0"_s);
    auto *shooters = dynamic_cast<TGameList *>(host.root.Items(1));
    QVERIFY(shooters);
    QCOMPARE(shooters->IconLocation, u"DEFAULTCATICON"_s);
    QCOMPARE(shooters->FileName, dir.filePath(u"Shooters.ini"_s));
    QCOMPARE(host.root.Items(2)->FileName, u"Puzzles.ini"_s); // kept as written

    // One rebuild per read, and the recorded snapshot equals the final tree, so the rebuild runs
    // after every list file has been read.
    QCOMPARE(host.rebuildCount, 1);
    QCOMPARE(host.rebuiltCatalogues.first(), describe(host.root)); // rebuilt after reading
    QCOMPARE(host.terminateCount, 0);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

// A missing root file is not an error: the read empties the root, resets CategoryCount, rebuilds
// once and shows nothing.
void TestCatalogueIO::missingRootFileGivesAnEmptyCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // Seeds a stale category so the test proves the read replaces the root's contents rather than
    // adding to them.
    host.root.Add(std::make_unique<TGameList>(u"stale"_s, QString(), u"stale.ini"_s));
    QCOMPARE(host.root.CategoryCount, 1);

    ReadGameLists(host);
    QCOMPARE(host.root.Count(), 0);
    QCOMPARE(host.root.CategoryCount, 0);
    QCOMPARE(host.rebuildCount, 1);
    QCOMPARE(host.terminateCount, 0);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

// Type values are matched case-sensitively: only "Game" and "Category" are taken, and any other
// value, including an empty one, skips the section. A missing Type key means a game, and key names
// match in any case. Each row gives the file's lines and the expected describe() text.
void TestCatalogueIO::sectionTypes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("catalogue");

    // Section a has "game" and is skipped; section b has "Game" and is read, so only "b" remains.
    QTest::newRow("lower-case game skipped")
        << QStringList{u"[a]"_s, u"Type=game"_s, u"[b]"_s, u"Type=Game"_s} << u"b"_s;
    QTest::newRow("Folder skipped") << QStringList{u"[a]"_s, u"Type=Folder"_s} << QString();
    QTest::newRow("lower-case category skipped")
        << QStringList{u"[a]"_s, u"Type=category"_s} << QString();
    QTest::newRow("empty type skipped")
        << QStringList{u"[a]"_s, u"Type="_s, u"GameFile=x"_s} << QString();
    // Section b has no keys at all and still reads as a game, as does a, which has only GameFile.
    QTest::newRow("missing type is a game")
        << QStringList{u"[a]"_s, u"GameFile=a.exe"_s, u"[b]"_s} << u"a, b"_s;
    // "TYPE" and "categoryfile" match despite their case; x.ini does not exist, so the category is
    // empty.
    QTest::newRow("key names ignore case")
        << QStringList{u"[a]"_s, u"TYPE=Category"_s, u"categoryfile=x.ini"_s} << u"a[]"_s;
    // Sections keep the order of the file whatever their names, so z comes before m and a.
    QTest::newRow("file order kept")
        << QStringList{u"[z]"_s, u"[m]"_s, u"Type=Category"_s, u"[a]"_s} << u"z, m[], a"_s;
}

// Reads the row's lines, then checks that sections skipped on read survive both an unchanged save
// and a changed one.
void TestCatalogueIO::sectionTypes()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, catalogue);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, lines));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), catalogue);
    QVERIFY(host.fakePrompter.records.isEmpty());

    // Skipped sections stay when the list is saved: an unchanged list is not written,
    // and a changed one keeps them.
    const QByteArray before = readFile(host.root.FileName);
    // Nothing was changed by the read, so Save must leave the file's bytes untouched.
    host.root.Save(host.dir);
    QCOMPARE(readFile(host.root.FileName), before);
    // Adding a game changes the list, so the next Save rewrites the file; the reread then shows
    // the new game last.
    host.root.Add(std::make_unique<TGame>(u"new"_s, QString(), QString(), QString(), QString()));
    host.root.Save(host.dir);
    ReadGameLists(host);
    // For example, the "Folder" row reads as empty, so after the save and reread the list holds
    // only "new"; the "b" row gives "b, new".
    QCOMPARE(describe(host.root), catalogue.isEmpty() ? u"new"_s : catalogue + u", new"_s);
    // Checked only when every section was skipped. The file then starts with its whole former
    // content, with the new section following it.
    if (catalogue.isEmpty()) {
        // What the read skipped is still there, ahead of the new section.
        QVERIFY(readFile(host.root.FileName).startsWith(before));
    }
}

// CategoryFile rules: a missing key uses the section name plus ".ini", a named file is used as
// given, and an empty value leaves FileName empty with nothing read. A file that does not exist
// gives an empty category and no error.
void TestCatalogueIO::categoryFiles_data()
{
    QTest::addColumn<QStringList>("rootLines");
    QTest::addColumn<QString>("expectedFileName");
    QTest::addColumn<QString>("catalogue");

    // No CategoryFile key: [Shooters] reads Shooters.ini, whose only game is "from Shooters.ini".
    QTest::newRow("default file name") << QStringList{u"[Shooters]"_s, u"Type=Category"_s}
                                       << u"Shooters.ini"_s << u"Shooters[from Shooters.ini]"_s;
    QTest::newRow("named file") << QStringList{u"[Shooters]"_s, u"Type=Category"_s,
                                               u"CategoryFile=other.ini"_s}
                                << u"other.ini"_s << u"Shooters[from other.ini]"_s;
    // An empty value reads nothing even though Shooters.ini exists beside the root, and the stored
    // FileName is empty.
    QTest::newRow("empty CategoryFile: empty category")
        << QStringList{u"[Shooters]"_s, u"Type=Category"_s, u"CategoryFile="_s} << QString()
        << u"Shooters[]"_s;
    QTest::newRow("missing file: empty category")
        << QStringList{u"[Shooters]"_s, u"Type=Category"_s, u"CategoryFile=nowhere.ini"_s}
        << u"nowhere.ini"_s << u"Shooters[]"_s;
}

// Both candidate files are written in every row, so the single game that appears shows which file
// was read.
void TestCatalogueIO::categoryFiles()
{
    QFETCH(QStringList, rootLines);
    QFETCH(QString, expectedFileName);
    QFETCH(QString, catalogue);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, rootLines));
    QVERIFY(writeListFile(dir.filePath(u"Shooters.ini"_s), gameSection(u"from Shooters.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"other.ini"_s), gameSection(u"from other.ini"_s)));

    ReadGameLists(host);
    QCOMPARE(describe(host.root), catalogue);
    // FileName holds the name as written or defaulted, not a resolved path.
    QCOMPARE(host.root.Items(0)->FileName, expectedFileName);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(host.terminateCount, 0);
}

// Relative category names resolve against the directory of the list file that names them, never
// the current directory. Trace: the root names sub/outer.ini, which names inner.ini, so
// sub/inner.ini is read rather than the root-level inner.ini. sub/inner.ini names deeper/up.ini,
// which names ../inner.ini, leading back to sub/inner.ini and forming a loop that the depth bound
// ends.
void TestCatalogueIO::relativeCategoryFilesResolveBesideTheirListFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, categorySection(u"Outer"_s, u"sub/outer.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"sub/outer.ini"_s),
                          categorySection(u"Inner"_s, u"inner.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"sub/inner.ini"_s), gameSection(u"found in sub"_s)));
    QVERIFY(writeListFile(dir.filePath(u"inner.ini"_s), gameSection(u"beside the root"_s)));
    // A relative name with ".." climbs from the list file's own directory.
    QVERIFY(writeListFile(dir.filePath(u"sub/deeper/up.ini"_s),
                          categorySection(u"Up"_s, u"../inner.ini"_s)));
    // Rewrites sub/inner.ini from above, adding the Deeper category that closes the loop through
    // sub/deeper/up.ini.
    QVERIFY(writeListFile(dir.filePath(u"sub/inner.ini"_s),
                          gameSection(u"found in sub"_s) +
                              categorySection(u"Deeper"_s, u"deeper/up.ini"_s)));

    const QString before = QDir::currentPath();
    ReadGameLists(host);
    // Depths: Outer 1, Inner 2, then Deeper and Up alternate from 3 to 10. The Deeper at depth 11
    // is left empty, the same bound as the self-reference test.
    QCOMPARE(describe(host.root),
             u"Outer[Inner[found in sub, Deeper[Up[found in sub, Deeper[Up[found in sub, "
             u"Deeper[Up[found in sub, Deeper[Up[found in sub, Deeper[]]]]]]]]]]]"_s);
    QCOMPARE(QDir::currentPath(), before); // the process's directory is never changed

    // The writers write the file that was read.
    auto *inner = static_cast<TGameList *>(static_cast<TGameList *>(host.root.Items(0))->Items(0));
    // Inner's FileName is just "inner.ini", yet it resolves to the sub/ file that was read.
    // host.dir ends with a separator, since paths are appended to it directly.
    QCOMPARE(inner->resolvedFileName(host.dir), host.dir + u"sub/inner.ini"_s);
    // Each list remembers the directory its own entries resolve against.
    QCOMPARE(host.root.ListDir, host.dir);
    QCOMPARE(inner->ListDir, host.dir + u"sub/"_s);
}

// Icon paths resolve like category files: beside the list file that names them. A green pic.ico in
// the current directory must never be used.
void TestCatalogueIO::relativeIconsResolveBesideTheirListFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // Every icon file holds a 16x16 and a 32x32 image of a single colour, so the colour read back
    // tells which file was loaded.
    const auto icon = [](QColor colour) {
        return IconFixtures::icoFile({{16, 16, 32, colour}, {32, 32, 32, colour}});
    };
    QVERIFY(CatalogueFixtures::writeFile(dir.filePath(u"pic.ico"_s), icon(Qt::red)));
    QVERIFY(CatalogueFixtures::writeFile(dir.filePath(u"sub/pic.ico"_s), icon(Qt::blue)));
    QVERIFY(writeListFile(host.root.FileName,
                          gameSection(u"Top"_s, u"top.exe"_s, QString(), QString(), u"pic.ico"_s) +
                              categorySection(u"Sub"_s, u"sub/sub.ini"_s, u"pic.ico,0"_s)));
    QVERIFY(
        writeListFile(dir.filePath(u"sub/sub.ini"_s),
                      gameSection(u"Inner"_s, u"inner.exe"_s, QString(), QString(), u"pic.ico"_s)));

    // Started from another directory, which holds a picture of the same name: the
    // icons are drawn (and their files read) only after the read, from there.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(CatalogueFixtures::writeFile(elsewhere.filePath(u"pic.ico"_s), icon(Qt::green)));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // Restores the current directory on every exit, including a failed QVERIFY returning early.
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });

    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Top, Sub[Inner]"_s);
    const auto *sub = static_cast<TGameList *>(host.root.Items(1));
    // The icon is still pending when the read returns; the image() calls below must still load red
    // from the root's directory, not green from the current one.
    QVERIFY(host.root.Items(0)->SmallIcon.isWaiting());
    // The middle pixel: the fixtures leave the corner transparent.
    QCOMPARE(QColor(host.root.Items(0)->SmallIcon.image().pixel(8, 8)), QColor(Qt::red));
    // The large icon is checked at the middle of its 32-pixel image.
    QCOMPARE(QColor(host.root.Items(0)->LargeIcon.image().pixel(16, 16)), QColor(Qt::red));
    // The category's own icon is named in the root list: beside the root.
    QCOMPARE(QColor(sub->SmallIcon.image().pixel(8, 8)), QColor(Qt::red));
    // Inner is named in sub/sub.ini, so its pic.ico is the blue one in sub/.
    QCOMPARE(QColor(sub->Items(0)->SmallIcon.image().pixel(8, 8)), QColor(Qt::blue));
    QVERIFY(host.fakePrompter.records.isEmpty());
}

// A root list naming itself: each "Again" rereads Kelvaro.ini, giving Abe and another Again, for
// depths 1 to 10. The Again at depth 11 is not read, and no message or termination follows.
void TestCatalogueIO::selfReferenceNestsTenLevels()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName,
                          gameSection(u"Abe"_s) + categorySection(u"Again"_s, u"Kelvaro.ini"_s)));

    ReadGameLists(host);
    // Builds the expected text from the inside out: ten wrappings of "[Abe, Again ... ]" around
    // the empty innermost "[]".
    QString expected = u"[]"_s; // the category at depth 11 is empty
    for (int depth = 10; depth >= 1; --depth)
        expected = u"[Abe, Again"_s + expected + u"]"_s;
    QCOMPARE(describe(host.root), u"Abe, Again"_s + expected);
    QCOMPARE(nestingDepth(host.root), 11);
    // CategoryCount counts only the root's own categories, not the nested copies.
    QCOMPARE(host.root.CategoryCount, 1);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(host.terminateCount, 0);
}

void TestCatalogueIO::elevenLevelsOfOwnFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // Kelvaro.ini names level1.ini, level1.ini names level2.ini, ... up to level12.ini.
    QVERIFY(writeListFile(host.root.FileName, categorySection(u"L1"_s, u"level1.ini"_s)));
    for (int level = 1; level <= 12; ++level) {
        QVERIFY(writeListFile(
            dir.filePath(u"level%1.ini"_s.arg(level)),
            gameSection(u"game%1"_s.arg(level)) +
                categorySection(u"L%1"_s.arg(level + 1), u"level%1.ini"_s.arg(level + 1))));
    }

    // Drives ListReader directly on a fresh TRootList; the host only supplies the root file's
    // path.
    ListReader reader;
    TRootList root(u"RootList"_s, QString(), host.root.FileName);
    reader.read(root, 0, dir.path());
    // Depths 0 to 10 are read: eleven files; level11.ini and deeper are never opened.
    QCOMPARE(reader.listFilesRead(), 11);

    const TGameList *list = &root;
    for (int depth = 1; depth <= 11; ++depth) {
        // Each level file lists its game first and its category last, so LastIndex reaches the
        // next level.
        list = static_cast<const TGameList *>(list->Items(list->LastIndex()));
        QCOMPARE(list->Name, u"L%1"_s.arg(depth));
        // L1 to L10 hold their game; L11 would be read from level11.ini, which is never opened, so
        // it is empty.
        if (depth <= 10)
            QCOMPARE(list->Items(0)->Name, u"game%1"_s.arg(depth));
        else
            QCOMPARE(list->Count(), 0);
    }
}

// Four categories per file, all naming the root: the total bound on list files, not only the depth
// bound, keeps the read small.
void TestCatalogueIO::manySelfReferencesStayBounded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // Four categories naming the root list: without a bound 4^10 files would be read.
    QStringList lines;
    for (int i = 1; i <= 4; ++i)
        lines += categorySection(u"C%1"_s.arg(i), u"Kelvaro.ini"_s);
    QVERIFY(writeListFile(host.root.FileName, lines));

    // A small bound shows the shape quickly: the first category is followed down to
    // depth 10, and what lies past the bound stays empty.
    {
        // The third argument is a bound of 15 list files, as listFilesRead() confirms below.
        ListReader reader(nullptr, nullptr, 15);
        TRootList root(u"RootList"_s, QString(), host.root.FileName);
        reader.read(root, 0, dir.path());
        QCOMPARE(reader.listFilesRead(), 15);
        // Depth-first trace: the root and C1 down to depth 10 use 11 files. Backing up, the
        // depth-9 list's C2, C3 and C4 use three more, and the depth-8 list's C2 uses the
        // fifteenth. The root's C4 is never reached.
        QCOMPARE(nestingDepth(root), 11);
        // Every file read contributes its four categories, so 15 files give 60 entries in the
        // tree.
        QCOMPARE(countEntries(root), 15 * 4);
        QCOMPARE(root.Count(), 4);
        QCOMPARE(static_cast<TGameList *>(root.Items(3))->Count(), 0);
    }

    // The real bound, through the whole read.
    ReadGameLists(host);
    // The same count with the real bound: MaxListFiles files, four entries each.
    QCOMPARE(countEntries(host.root), ListReader::MaxListFiles * 4);
    QCOMPARE(nestingDepth(host.root), 11);
    QCOMPARE(host.root.CategoryCount, 4);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(host.rebuildCount, 1);
}

// Each row sets the total bounds on entries and list text; an empty cause means the whole read
// must succeed.
void TestCatalogueIO::readStopsAtTheTotalBounds_data()
{
    QTest::addColumn<qint64>("entries");
    QTest::addColumn<qint64>("listText");
    QTest::addColumn<QString>("cause"); // empty: read as a whole
    // 2047 files of 12 entries give 24564 entries, and 2047 copies of the small file stay well
    // under 100000000 bytes.
    QTest::newRow("within both bounds") << qint64(100000) << qint64(100000000) << QString();
    // With 12 entries per file, a 1000-entry bound is passed after fewer than a hundred files.
    QTest::newRow("too many entries") << qint64(1000) << qint64(100000000)
                                      << u"The games lists hold more than 1000 entries in all"_s;
    QTest::newRow("too much list text")
        << qint64(100000) << qint64(200000)
        << u"The games lists hold more than 200000 bytes of text in all"_s;
}

// A list file naming itself twice is read 2^11 times down to the depth bound; the
// bounds on the whole read stop it where its size would multiply.
void TestCatalogueIO::readStopsAtTheTotalBounds()
{
    QFETCH(qint64, entries);
    QFETCH(qint64, listText);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rootFile = dir.filePath(u"Kelvaro.ini"_s);
    // The file holds 12 entries: Self first, ten games, Again last. Both categories name the file
    // itself, so each level doubles the reads.
    QStringList lines = categorySection(u"Self"_s, u"Kelvaro.ini"_s);
    for (int i = 0; i < 10; ++i)
        lines += gameSection(u"Game %1"_s.arg(i), u"/games/game%1"_s.arg(i));
    lines += categorySection(u"Again"_s, u"Kelvaro.ini"_s);
    QVERIFY(writeListFile(rootFile, lines));
    // The on-disk size of one copy, used to bound how much text the stopped read took in.
    const qint64 fileSize = QFileInfo(rootFile).size();

    ListReader reader;
    // The first value bounds entries and the second bounds bytes of list text, summed over the
    // whole read.
    reader.setTotalLimits(entries, listText);
    TRootList root(u"RootList"_s, QString(), rootFile);
    try {
        reader.read(root, 0, dir.path());
        QVERIFY2(cause.isEmpty(), "no error raised");
        // As read today: every list down to depth 10, 2^11 - 1 of them.
        QCOMPARE(reader.listFilesRead(), 2047);
        // Each of the 2047 reads contributes the file's 12 entries.
        QCOMPARE(countEntries(root), 2047 * 12);
    } catch (const KelvaroError &error) {
        QVERIFY2(!cause.isEmpty(), qPrintable(error.message()));
        // The chain of lists down to the one where the read stopped.
        const QString step = u"Error in "_s + QDir::toNativeSeparators(rootFile) + u": "_s;
        QVERIFY(error.message().startsWith(step + step));
        QVERIFY(error.message().endsWith(step + cause));
        // Allows at most one file's worth beyond each bound, so the read stopped as soon as a
        // bound was passed.
        QVERIFY(reader.listFilesRead() * qint64(12) <= entries + 12);
        QVERIFY(reader.listFilesRead() * fileSize <= listText + fileSize);
    }
}

// The file is written as raw 8-bit bytes with no byte order mark; the read must still give the
// accented names compared below.
void TestCatalogueIO::eightBitFileIsSavedAsUtf16()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeFile(host.root.FileName,
                      "[Caf\xE9 Racer]\r\nType=Game\r\nGameFile=C:\\Spiele\\caf\xE9.exe\r\n"
                      "GameParams=-\xFC\r\n"));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Café Racer"_s);
    auto *cafe = static_cast<TGame *>(host.root.Items(0));
    QCOMPARE(cafe->FileName, u"C:\\Spiele\\café.exe"_s);
    QCOMPARE(cafe->GameParams, u"-ü"_s);

    // Unchanged, it is not written at all.
    const QByteArray before = readFile(host.root.FileName);
    // Unchanged, the 8-bit file keeps its exact bytes.
    host.root.Save(host.dir);
    QCOMPARE(readFile(host.root.FileName), before);
    // Changed, it is written as Kelvaro writes list files.
    cafe->GamePath = u"C:\\Spiele\\"_s;
    // One changed field makes Save rewrite the whole file as UTF-16LE with CRLF lines, in the
    // layout gameSection produces.
    host.root.Save(host.dir);
    QCOMPARE(readFile(host.root.FileName),
             utf16le(crlfLines(gameSection(u"Café Racer"_s, u"C:\\Spiele\\café.exe"_s,
                                           u"C:\\Spiele\\"_s, u"-ü"_s))));
}

// A 3000-character GameParams value is cut to 2047 characters, while the 300-character section
// name is kept whole.
void TestCatalogueIO::longValuesAreCut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    const QString longValue = QString(3000, u'p');
    const QString longName = QString(300, u'n');
    QVERIFY(
        writeListFile(host.root.FileName, gameSection(longName, u"a.exe"_s, QString(), longValue)));
    ReadGameLists(host);
    QCOMPARE(host.root.Count(), 1);
    QCOMPARE(host.root.Items(0)->Name, longName);
    QCOMPARE(static_cast<TGame *>(host.root.Items(0))->GameParams, QString(2047, u'p'));
}

// The category's relative name is over 340 characters before the directory is even added.
void TestCatalogueIO::longPathsAreRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // A list file whose full path is far longer than 259 characters.
    const QString deep = QString(120, u'a') + u"/"_s + QString(120, u'b') + u"/"_s;
    const QString name = deep + QString(100, u'c') + u".ini"_s;
    QVERIFY(dir.filePath(name).size() > 300);
    QVERIFY(writeListFile(host.root.FileName, categorySection(u"Long"_s, name)));
    QVERIFY(writeListFile(dir.filePath(name), gameSection(u"far away"_s)));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Long[far away]"_s);
    QVERIFY(host.fakePrompter.records.isEmpty());
}

// A directory stands where sub/inner.ini should be, so the read fails two levels down. One Error
// message from KVMainForm carries the chain root, outer, inner, then a cause; the host terminates
// once and never rebuilds.
void TestCatalogueIO::readFailureReportsTheChainAndEnds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName,
                          gameSection(u"Abe"_s) + categorySection(u"Outer"_s, u"sub/outer.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"sub/outer.ini"_s),
                          categorySection(u"Inner"_s, u"inner.ini"_s)));
    // A directory stands where the innermost list file should be.
    QVERIFY(QDir(dir.path()).mkpath(u"sub/inner.ini"_s));

    ReadGameLists(host);
    QCOMPARE(host.fakePrompter.records.size(), 1);
    const FakePrompter::Record &record = host.fakePrompter.records.first();
    QCOMPARE(record.kind, FakePrompter::Kind::Message);
    QCOMPARE(record.owner, u"KVMainForm"_s);
    QCOMPARE(record.caption, u"Error"_s);
    // The message is shown without an icon.
    QCOMPARE(host.fakePrompter.icons.first(), Prompter::Icon::None);

    const QString root = QDir::toNativeSeparators(host.root.FileName);
    const QString outer = QDir::toNativeSeparators(dir.filePath(u"sub/outer.ini"_s));
    const QString inner = QDir::toNativeSeparators(dir.filePath(u"sub/inner.ini"_s));
    const QString chain =
        u"Error in "_s + root + u": Error in "_s + outer + u": Error in "_s + inner + u": "_s;
    QVERIFY2(record.text.startsWith(ReadFailureText + chain), qPrintable(record.text));
    // Only the presence of a cause is checked; its wording is not fixed here.
    QVERIFY(record.text.size() > (ReadFailureText + chain).size()); // the cause follows
    QCOMPARE(host.terminateCount, 1);
    QCOMPARE(host.rebuildCount, 0);
}

// Three special kinds, each as the root and as a category file: six rows with their exact causes.
void TestCatalogueIO::listFilesThatAreNotRegularFiles_data()
{
    QTest::addColumn<SpecialFile>("special");
    QTest::addColumn<bool>("root");
    QTest::addColumn<QString>("cause");

    const QList<std::pair<SpecialFile, QString>> kinds = {{SpecialFile::Fifo, u"a named pipe"_s},
                                                          {SpecialFile::Socket, u"a socket"_s},
                                                          {SpecialFile::Device, u"a device"_s}};
    for (const auto &[special, kind] : kinds) {
        const QString cause = u"The list file is "_s + kind + u", not a regular file"_s;
        QTest::addRow("root list file: %s", qPrintable(kind)) << special << true << cause;
        QTest::addRow("category list file: %s", qPrintable(kind)) << special << false << cause;
    }
}

// A named pipe (or any other file that is not a regular file) where a list file should
// be is reported like an unreadable file, at once: reading it would wait forever.
void TestCatalogueIO::listFilesThatAreNotRegularFiles()
{
    QFETCH(SpecialFile, special);
    QFETCH(bool, root);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    const QString category = dir.filePath(u"Cat.ini"_s);
    if (!root)
        QVERIFY(writeListFile(host.root.FileName, categorySection(u"Cat"_s, u"Cat.ini"_s)));
    // Skips on systems where the fixture cannot create the special file.
    if (!makeSpecialFile(root ? host.root.FileName : category, special))
        QSKIP("this system cannot make such a file");

    ReadGameLists(host);
    QCOMPARE(host.fakePrompter.records.size(), 1);
    QString chain = u"Error in "_s + QDir::toNativeSeparators(host.root.FileName) + u": "_s;
    if (!root)
        chain += u"Error in "_s + QDir::toNativeSeparators(category) + u": "_s;
    // The whole text is compared exactly: head, one or two chain steps, then the cause.
    QCOMPARE(host.fakePrompter.records.first().text, ReadFailureText + chain + cause);
    QCOMPARE(host.terminateCount, 1);
}

void TestCatalogueIO::listFilesThatAreTooLarge_data()
{
    QTest::addColumn<bool>("root");
    QTest::newRow("root list file") << true;
    QTest::newRow("category list file") << false;
}

// A list file one byte over IniReader::MaxFileSize, as root or as category, fails the read with a
// size message and ends the program.
void TestCatalogueIO::listFilesThatAreTooLarge()
{
    QFETCH(bool, root);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    const QString category = dir.filePath(u"Cat.ini"_s);
    if (!root)
        QVERIFY(writeListFile(host.root.FileName, categorySection(u"Cat"_s, u"Cat.ini"_s)));
    // One byte over the limit, without taking the room on the disk where files can
    // have holes.
    QFile huge(root ? host.root.FileName : category);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Real content first, so only the size makes the file unacceptable.
    QVERIFY(huge.write("[Game]\r\nType=Game\r\n") > 0);
    // resize() extends the file to the limit plus one.
    QVERIFY(huge.resize(IniReader::MaxFileSize + 1));
    huge.close();

    ReadGameLists(host);
    QCOMPARE(host.fakePrompter.records.size(), 1);
    QString chain = u"Error in "_s + QDir::toNativeSeparators(host.root.FileName) + u": "_s;
    if (!root)
        chain += u"Error in "_s + QDir::toNativeSeparators(category) + u": "_s;
    QCOMPARE(host.fakePrompter.records.first().text,
             ReadFailureText + chain +
                 u"The list file is too large (257 MB; a list file may hold 256 MB)"_s);
    QCOMPARE(host.terminateCount, 1);
}

void TestCatalogueIO::readRemovesLeftoversWhileHoldingTheLock_data()
{
    QTest::addColumn<bool>("lockHeld");
    QTest::newRow("lock held") << true;
    QTest::newRow("no lock") << false;
}

// Temporaries left by killed saves are swept during the read, but only when the host says the
// single-instance lock is held; without it every file stays.
void TestCatalogueIO::readRemovesLeftoversWhileHoldingTheLock()
{
    QFETCH(bool, lockHeld);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.instanceLockHeld = lockHeld;
    QVERIFY(writeListFile(host.root.FileName, categorySection(u"Cat"_s, u"sub/Cat.ini"_s) +
                                                  categorySection(u"None"_s, u"None.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"sub/Cat.ini"_s), gameSection(u"Abe"_s)));
    // Left by saves that were killed, also of a list file never written.
    const QStringList leftovers = {u"Kelvaro.ini.aB3dEf"_s, u"sub/Cat.ini.Qq1qqq"_s,
                                   u"None.ini.x0Xx0X"_s};
    // Names that are not a list file plus suffix in that file's own directory, or that use another
    // suffix, are never removed.
    const QStringList others = {u"Cat.ini.aB3dEf"_s, u"sub/Kelvaro.ini.aB3dEf"_s,
                                u"Kelvaro.ini.backup"_s};
    for (const QString &name : leftovers + others)
        QVERIFY(writeFile(dir.filePath(name), "x"));

    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Cat[Abe], None[]"_s);
    for (const QString &name : leftovers)
        QCOMPARE(QFile::exists(dir.filePath(name)), !lockHeld);
    for (const QString &name : others)
        QVERIFY(QFile::exists(dir.filePath(name)));
}

// Cuts bytes off the journal's end: an intact journal means the save committed and is finished at
// start; a journal cut short means it never committed and is undone.
void TestCatalogueIO::startCompletesOrUndoesAKilledSave_data()
{
    QTest::addColumn<int>("cut"); // bytes cut off the journal's end
    QTest::addColumn<QString>("expected");
    QTest::newRow("committed, killed before any rename")
        << 0 << u"Zork, Cat[Doom II], New[Quake]"_s;
    QTest::newRow("journal cut off: never committed") << 1 << u"Abe, Cat[Doom]"_s;
    QTest::newRow("journal half written") << 200 << u"Abe, Cat[Doom]"_s;
}

void TestCatalogueIO::startCompletesOrUndoesAKilledSave()
{
    QFETCH(int, cut);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    // The old catalogue, and a save of a new one killed after its temporaries were on
    // the disk; the catalogue's lock that the killed save held is stale.
    QVERIFY(writeListFile(host.root.FileName,
                          gameSection(u"Abe"_s) + categorySection(u"Cat"_s, u"Cat.ini"_s)));
    QVERIFY(writeListFile(dir.filePath(u"Cat.ini"_s), gameSection(u"Doom"_s)));
    // Each temporary is its target's full name with a suffix; New.ini has no old file at all.
    const QString rootNew = host.root.FileName + u".Ab3dEf"_s;
    const QString catNew = dir.filePath(u"Cat.ini.Qq1qqq"_s);
    const QString newNew = dir.filePath(u"New.ini.x0Xx0X"_s);
    QVERIFY(writeListFile(rootNew, gameSection(u"Zork"_s) +
                                       categorySection(u"Cat"_s, u"Cat.ini"_s) +
                                       categorySection(u"New"_s, u"New.ini"_s)));
    QVERIFY(writeListFile(catNew, gameSection(u"Doom II"_s)));
    QVERIFY(writeListFile(newNew, gameSection(u"Quake"_s)));
    // The journal pairs each temporary with the list file it is to replace.
    const QByteArray journal = CommitJournal::format({{newNew, dir.filePath(u"New.ini"_s)},
                                                      {catNew, dir.filePath(u"Cat.ini"_s)},
                                                      {rootNew, host.root.FileName}});
    // first() keeps the leading bytes, dropping the last `cut` of them.
    QVERIFY(writeFile(host.root.FileName + u".journal"_s, journal.first(journal.size() - cut)));

    // Completing a committed save takes only the catalogue's lock; the temporaries that
    // a journal cut short no longer names go with the sweep of leftovers, which also
    // takes the single-instance lock.
    host.instanceLockHeld = cut != 0;
    ReadGameLists(host);
    QCOMPARE(host.terminateCount, 0);
    QCOMPARE(describe(host.root), expected);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QStringList committed = {u"Cat.ini"_s, u"Kelvaro.ini"_s, u"New.ini"_s};
    const QStringList old = {u"Cat.ini"_s, u"Kelvaro.ini"_s};
    // Hidden files are listed too, so no journal, lock or temporary may be left. A completed save
    // leaves the three committed files; an undone one leaves only the old two.
    QCOMPARE(files, cut == 0 ? committed : old);
}

// The catalogue's lock cannot be created, yet two reads warn only once and neither terminates; a
// later save adds just its own failure.
void TestCatalogueIO::unavailableLockIsToldOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.instanceLockHeld = true;
    // Nothing can be created beside this root list: its directory is not there (a
    // read-only directory is the usual cause, which root cannot be given here).
    host.root.FileName = dir.filePath(u"gone/Kelvaro.ini"_s);
    const QString lockFile = QDir::toNativeSeparators(host.root.FileName + u".lock"_s);

    ReadGameLists(host);
    ReadGameLists(host);
    QCOMPARE(host.terminateCount, 0);
    // The second read adds no message: the warning is given once per host.
    QCOMPARE(host.fakePrompter.records.size(), 1);
    QCOMPARE(host.fakePrompter.records.first().caption, u"Warning"_s);
    QCOMPARE(host.fakePrompter.records.first().owner, u"KVMainForm"_s);
    QVERIFY(host.fakePrompter.records.first().text.startsWith(u"Cannot create the lock file "_s +
                                                              lockFile + u"\n\r"_s));
    // A save goes on without the lock (and fails here for its own reason), untold.
    QVERIFY(!InsertEntryAndSave(host, host.root, game(u"Zork"_s), 0));
    QCOMPARE(host.fakePrompter.records.size(), 2);
    QCOMPARE(host.fakePrompter.records.last().text, couldNotAccess(host.root.FileName));
}

// Another Kelvaro (another session, another user) keeps working beside this one: the
// lock is taken for each save only, and a save waits while another one holds it.
void TestCatalogueIO::catalogueLockIsHeldOnlyWhileSaving()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.instanceLockHeld = true;
    QVERIFY(writeListFile(host.root.FileName, gameSection(u"Abe"_s)));
    const QString lockFile = host.root.FileName + u".lock"_s;
    ReadGameLists(host);
    // After a read no lock file remains, because the catalogue's lock is taken only for saves.
    QVERIFY(!QFile::exists(lockFile));
    {
        CatalogueLock other(host.root.FileName, 0);
        QVERIFY(other.isLocked());
        QCOMPARE(other.fileName(), lockFile);
        // While `other` holds the lock, a second attempt on the same file reports Busy instead of
        // locking.
        QCOMPARE(CatalogueLock(host.root.FileName, 50).state(), CatalogueLock::State::Busy);
    }
    // Releasing the lock deletes its file.
    QVERIFY(!QFile::exists(lockFile));

    // A lock file that names no owner: its maker was killed before it wrote its name.
    // Taken over once it is older than a moment, not while it may still be written.
    QVERIFY(writeFile(lockFile, QByteArray()));
    QCOMPARE(CatalogueLock(host.root.FileName, 0).state(), CatalogueLock::State::Busy);
    {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Backdating the file by a minute makes it stale, so the next attempt takes it over and
        // removes it when done.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    QVERIFY(CatalogueLock(host.root.FileName, 0).isLocked());
    QVERIFY(!QFile::exists(lockFile));

    // A save while the other program holds the lock waits until it lets go.
    const QByteArray before = readFile(host.root.FileName);
    // Kept on the heap so the helper thread can release it with reset().
    auto other = std::make_unique<CatalogueLock>(host.root.FileName, 0);
    QVERIFY(other->isLocked());
    std::atomic<bool> unchangedWhileHeld = false;
    // The thread waits 300 ms, records whether the file is still unchanged, and only then releases
    // the lock, so the save must block until then.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unchangedWhileHeld = readFile(host.root.FileName) == before;
        other.reset();
    });
    // Index 1 places Zork after Abe.
    const bool saved = InsertEntryAndSave(host, host.root, game(u"Zork"_s), 1);
    holder.join();
    QVERIFY(saved);
    // The file was still unchanged while the lock was held, so the save waited instead of writing.
    QVERIFY(unchangedWhileHeld);
    QVERIFY(readFile(host.root.FileName) != before);
    QVERIFY(!QFile::exists(lockFile));
    QVERIFY(host.fakePrompter.records.isEmpty());
}

// A second read replaces the first catalogue completely; each read records its own rebuild
// snapshot, and Cat.ini never existed, so Cat is empty.
void TestCatalogueIO::rereadReplacesTheCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName,
                          gameSection(u"Abe"_s) + categorySection(u"Cat"_s, u"Cat.ini"_s)));
    ReadGameLists(host);
    QVERIFY(writeListFile(host.root.FileName, gameSection(u"Zork"_s)));
    ReadGameLists(host);
    QCOMPARE(describe(host.root), u"Zork"_s);
    QCOMPARE(host.root.CategoryCount, 0);
    QCOMPARE(host.rebuiltCatalogues, (QStringList{u"Abe, Cat[]"_s, u"Zork"_s}));
}

// AutoSort 0 and 2 keep the entry at the given index; AutoSort 1 sorts after inserting. In these
// rows the category keeps its position while the games around it are ordered by name.
void TestCatalogueIO::insertEntryAndSave_data()
{
    QTest::addColumn<int>("autoSort");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("catalogue");

    QTest::newRow("AutoSort 0, at the start") << 0 << 0 << u"Moon, Zork, Cat[], Abe"_s;
    QTest::newRow("AutoSort 0, at the end") << 0 << 3 << u"Zork, Cat[], Abe, Moon"_s;
    // Moon, Zork, Cat[], Abe sorts to Abe, Moon, Cat[], Zork: the games take the game positions in
    // name order.
    QTest::newRow("AutoSort 1") << 1 << 0 << u"Abe, Moon, Cat[], Zork"_s;
    QTest::newRow("AutoSort 2 is off") << 2 << 1 << u"Zork, Moon, Cat[], Abe"_s;
}

void TestCatalogueIO::insertEntryAndSave()
{
    QFETCH(int, autoSort);
    QFETCH(int, index);
    QFETCH(QString, catalogue);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.autoSortValue = autoSort;
    // A relative list name is written in the program directory.
    host.root.FileName = u"Kelvaro.ini"_s;
    QVERIFY(writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Zork"_s) + categorySection(u"Cat"_s, u"Cat.ini"_s) +
                              gameSection(u"Abe"_s)));
    ReadGameLists(host);
    QCOMPARE(host.root.CategoryCount, 1);

    // The new game goes into a list read from disk, so the save rewrites the real root file.
    QVERIFY(InsertEntryAndSave(host, host.root, game(u"Moon"_s, u"/g/moon.exe"_s), index));
    QCOMPARE(describe(host.root), catalogue);
    QVERIFY(host.fakePrompter.records.isEmpty());

    ReadGameLists(host); // what landed on disk
    QCOMPARE(describe(host.root), catalogue);
}

// Every row saves into a directory that does not exist. AutoSort 0 fails from KVAddForm, AutoSort
// 1 reports a sorting error from KVMainForm but still returns true, and an index past the end
// inserts nothing.
void TestCatalogueIO::insertEntryAndSaveFailures_data()
{
    QTest::addColumn<int>("autoSort");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("catalogue");

    const QString access = couldNotAccess(u"missing/L.ini"_s);
    // b and a with "new" at index 1 gives "b, new, a".
    QTest::newRow("AutoSort 0") << 0 << 1 << false << u"KVAddForm"_s << access << u"b, new, a"_s;
    QTest::newRow("AutoSort 1") << 1 << 1 << true << u"KVMainForm"_s
                                << u"Error sorting List. Write-protected?"_s << u"a, b, new"_s;
    // Index 5 is past the two entries, so the list stays "b, a" and the same access message is
    // shown.
    QTest::newRow("bad index") << 0 << 5 << false << u"KVAddForm"_s << access << u"b, a"_s;
}

void TestCatalogueIO::insertEntryAndSaveFailures()
{
    QFETCH(int, autoSort);
    QFETCH(int, index);
    QFETCH(bool, result);
    QFETCH(QString, owner);
    QFETCH(QString, text);
    QFETCH(QString, catalogue);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    host.autoSortValue = autoSort;
    TGameList list(u"L"_s, QString(), u"missing/L.ini"_s); // its directory does not exist
    list.Add(game(u"b"_s));
    list.Add(game(u"a"_s));

    QCOMPARE(InsertEntryAndSave(host, list, game(u"new"_s), index), result);
    QCOMPARE(describe(list), catalogue); // the entry stays inserted in memory
    QCOMPARE(host.fakePrompter.records.size(), 1);
    const FakePrompter::Record &record = host.fakePrompter.records.first();
    QCOMPARE(record.kind, FakePrompter::Kind::Message);
    QCOMPARE(record.owner, owner);
    QCOMPARE(record.caption, u"Error"_s);
    QCOMPARE(record.text, text);
    QCOMPARE(host.fakePrompter.icons.first(), Prompter::Icon::None);
    // A failed save creates no directory on its way.
    QVERIFY(!QFile::exists(dir.filePath(u"missing"_s)));
}

// Removing a category rewrites the root without it but leaves the category's own file on disk.
void TestCatalogueIO::removeEntryAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, gameSection(u"Abe"_s) +
                                                  categorySection(u"Cat"_s, u"Cat.ini"_s) +
                                                  gameSection(u"Zork"_s)));
    QVERIFY(writeListFile(dir.filePath(u"Cat.ini"_s), gameSection(u"inside"_s)));
    ReadGameLists(host);

    RemoveEntryAndSave(host, host.root, host.root.Items(1));
    QCOMPARE(describe(host.root), u"Abe, Zork"_s);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(readFile(host.root.FileName),
             utf16le(crlfLines(gameSection(u"Abe"_s) + gameSection(u"Zork"_s))));
    QVERIFY(QFile::exists(dir.filePath(u"Cat.ini"_s)));
}

// When a removal cannot be saved, the entry is put back in memory, the file keeps its bytes, and
// one access message is shown.
void TestCatalogueIO::removeEntryAndSaveFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines += gameSection(u"Game %1"_s.arg(i), u"/games/%1/game.exe"_s.arg(i));
    QVERIFY(writeListFile(host.root.FileName, lines));
    ReadGameLists(host);
    const QByteArray before = readFile(host.root.FileName);

    {
        // The size limit holds only while this object lives and is lifted at the end of the block.
        FileSizeLimit limit(200); // the shortened file no longer fits
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        RemoveEntryAndSave(host, host.root, host.root.Items(0));
    }
    // All 40 entries are back, with Game 0 again in first place.
    QCOMPARE(host.root.Count(), 40);
    QCOMPARE(host.root.Items(0)->Name, u"Game 0"_s);
    QCOMPARE(readFile(host.root.FileName), before);
    QCOMPARE(host.fakePrompter.records.size(), 1);
    QCOMPARE(host.fakePrompter.records.first().owner, u"KVMainForm"_s);
    QCOMPARE(host.fakePrompter.records.first().caption, u"Error"_s);
    QCOMPARE(host.fakePrompter.records.first().text, couldNotAccess(host.root.FileName));

    // An entry that is not in the list is reported the same way.
    TGame stranger(u"x"_s, QString(), QString(), QString(), QString());
    // Removing an entry the list does not hold shows another message and changes nothing.
    RemoveEntryAndSave(host, host.root, &stranger);
    QCOMPARE(host.fakePrompter.records.size(), 2);
    QCOMPARE(host.root.Count(), 40);
}

// zork, Shooters, Abe, doom sorts to Abe, Shooters, doom, zork: the category keeps its place and
// the games take theirs in name order.
void TestCatalogueIO::sortAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, gameSection(u"zork"_s) +
                                                  categorySection(u"Shooters"_s, u"S.ini"_s) +
                                                  gameSection(u"Abe"_s) + gameSection(u"doom"_s)));
    ReadGameLists(host);
    SortAndSave(host, host.root);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(readFile(host.root.FileName),
             utf16le(crlfLines(gameSection(u"Abe"_s) + categorySection(u"Shooters"_s, u"S.ini"_s) +
                               gameSection(u"doom"_s) + gameSection(u"zork"_s))));
}

// Unlike a failed removal, a failed sort stays applied in memory while the file keeps its old
// bytes.
void TestCatalogueIO::sortAndSaveFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.root.FileName, gameSection(u"b"_s) + gameSection(u"a"_s)));
    ReadGameLists(host);
    const QByteArray before = readFile(host.root.FileName);

    {
        FileSizeLimit limit(20);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        SortAndSave(host, host.root);
    }
    QCOMPARE(describe(host.root), u"a, b"_s); // sorted in memory
    QCOMPARE(readFile(host.root.FileName), before);
    // On a full disk the catalogue's lock file cannot be written either: that is told
    // first, then the failed save.
    QVERIFY(!host.fakePrompter.records.isEmpty());
    QCOMPARE(host.fakePrompter.records.last().owner, u"KVMainForm"_s);
    QCOMPARE(host.fakePrompter.records.last().text, u"Error sorting List. Write-protected?"_s);
    // Every message before the last is a warning; there may be none.
    for (qsizetype i = 0; i + 1 < host.fakePrompter.records.size(); ++i)
        QCOMPARE(host.fakePrompter.records[i].caption, u"Warning"_s);
}

// The test class is declared in this source file, so its moc output is included directly after.
KELVARO_TEST_MAIN(TestCatalogueIO)
#include "tst_catalogueio.moc"

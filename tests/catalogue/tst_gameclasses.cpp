/*
 * Qt Test suite for the game catalogue classes TGame, TGameList and TRootList, run first in memory
 * and then against real list files. The in-memory tests check constructor argument order, index
 * bounds, sorting, moves, how CategoryCount changes and deep copies through Assign. The on-disk
 * tests build lists, save them into a fresh QTemporaryDir, and either compare the bytes with what
 * an IniDocument serializes or read the files back with ReadListFile and compare the tree through
 * describe(). The failure tests use FileSizeLimit to make writes fail, and skip themselves when
 * the limit cannot be set. Each test makes its own directory and lists, so no state passes from
 * one test function to the next.
 */
#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "platform/IniFile.h"
#include "platform/KelvaroError.h"

#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// Builds a list from a compact description: "G:name" is a game, "C:name" a category.
void fill(TGameList &list, const QStringList &items)
{
    // The prefix is always two characters, so mid(2) drops "G:" or "C:". Any item not starting
    // with "C:" becomes a game. For example, "C:Shooters" gives a category named Shooters with the
    // file "Shooters.ini" and an empty icon, while "G:zork" gives a game with the file "zork.exe".
    for (const QString &item : items) {
        const QString name = item.mid(2);
        if (item.startsWith(u"C:"_s))
            list.Add(std::make_unique<TGameList>(name, QString(), name + u".ini"_s));
        else
            list.Add(
                std::make_unique<TGame>(name, name + u".exe"_s, QString(), QString(), QString()));
    }
}

// Collects the names of one level only, in Entries order, without descending into categories.
// Tests use it to compare order after a sort or a move.
QStringList names(const TGameList &list)
{
    QStringList result;
    for (const auto &entry : list.Entries)
        result.append(entry->Name);
    return result;
}

// Only the name is needed; the other four fields default to empty strings, in TGame's constructor
// order: file, path, params, icon.
std::unique_ptr<TGame> game(const QString &name, const QString &file = {}, const QString &path = {},
                            const QString &params = {}, const QString &icon = {})
{
    return std::make_unique<TGame>(name, file, path, params, icon);
}

// The helper takes the file before the icon, unlike TGameList's constructor, which takes (name,
// icon, file). The call below swaps them back into the constructor's order.
std::unique_ptr<TGameList> category(const QString &name, const QString &file,
                                    const QString &icon = {})
{
    return std::make_unique<TGameList>(name, icon, file);
}

// The list files of the catalogue that buildCatalogue makes, in the order SaveAll
// writes them.
const QStringList CatalogueFiles = {u"Kelvaro.ini"_s, u"A.ini"_s, u"Sub.ini"_s, u"B.ini"_s,
                                    u"C.ini"_s};

// A root with the categories A (holding Sub), B and C. The second version renames the
// first game of every list and moves the game "Moved" from A to B, as applying the
// editor's changes does; the list at `bigList` (an index of CatalogueFiles) then also
// holds 300 more games, so that its file is far larger than the others.
void buildCatalogue(TRootList &root, bool secondVersion, int bigList = -1)
{
    // In the second version every list's first game gets the suffix " 2", so "R" becomes "R 2".
    // The digest of every list then differs from the first version.
    const QString first = secondVersion ? u" 2"_s : QString();
    // Holds raw pointers in CatalogueFiles order (root, A, Sub, B, C), so `bigList` picks the list
    // whose file is at that index. The pointers stay valid after the unique_ptrs are moved into
    // their parents, because moving a unique_ptr does not move the object it owns.
    std::vector<TGameList *> lists{&root};
    auto a = category(u"A"_s, u"A.ini"_s);
    auto sub = category(u"Sub"_s, u"Sub.ini"_s);
    auto b = category(u"B"_s, u"B.ini"_s);
    auto c = category(u"C"_s, u"C.ini"_s);
    lists.insert(lists.end(), {a.get(), sub.get(), b.get(), c.get()});
    root.Add(game(u"R"_s + first, u"/games/r.exe"_s));
    a->Add(game(u"A"_s + first, u"/games/a.exe"_s));
    if (!secondVersion)
        a->Add(game(u"Moved"_s, u"/games/moved.exe"_s));
    sub->Add(game(u"S"_s + first, u"/games/s.exe"_s));
    b->Add(game(u"B"_s + first, u"/games/b.exe"_s));
    if (secondVersion)
        b->Add(game(u"Moved"_s, u"/games/moved.exe"_s));
    c->Add(game(u"C"_s + first, u"/games/c.exe"_s));
    // With bigList 2, for example, Sub gets games "Extra 0" to "Extra 299" after "S", so Sub.ini
    // grows far past the other files.
    if (bigList >= 0) {
        for (int i = 0; i < 300; ++i)
            lists[size_t(bigList)]->Add(
                game(u"Extra %1"_s.arg(i), u"/games/extra%1/extra.exe"_s.arg(i)));
    }
    // Sub is added after A's games and the categories after R, so the first version reads "R, A[A,
    // Moved, Sub[S]], B[B], C[C]".
    a->Add(std::move(sub));
    root.Add(std::move(a));
    root.Add(std::move(b));
    root.Add(std::move(c));
}

// A square ARGB32 image of one colour. Tests compare one pixel or the size to check that an icon
// was copied and not shared.
QImage filledImage(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Each private slot is one test function; a slot ending in _data supplies the rows for the test of
// the same name.
class TestGameClasses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In memory.
    void constructorsKeepTheArgumentOrder();
    void indexesOutOfRange_data();
    void indexesOutOfRange();
    void sortByName_data();
    void sortByName();
    void moveEntryWithinList_data();
    void moveEntryWithinList();
    void moveEntryToAnotherList();
    void moveEntryRefusals_data();
    void moveEntryRefusals();
    void categoryCountFollowsAddDeleteAtClearAssignOnly();
    void assignMakesAnIndependentDeepCopy();
    void assignFromAnEntryInsideTheList();
    void assignFromUnsuitableClass_data();
    void assignFromUnsuitableClass();
    void writeEntryWritesEveryKeyInOrder();

    // On disk.
    void saveWritesTheExampleFileExactly();
    void saveWritesWhatTheDocumentWrites_data();
    void saveWritesWhatTheDocumentWrites();
    void saveResolvesRelativeNamesAgainstProgramDir();
    void writersFollowNamesWrittenOnWindows();
    void saveOfAnEmptyListRemovesTheFile();
    void namesEqualApartFromCaseShareOneSection();
    void categoryAndGameOfTheSameName();
    void saveAllWritesEveryListFile();
    void saveAllRewritesOnlyTheListsThatChanged();
    void entriesDigestTellsEveryChange_data();
    void entriesDigestTellsEveryChange();
    void saveAllIsAllOrNothing_data();
    void saveAllIsAllOrNothing();
    void saveAllWhereListsShareAFile_data();
    void saveAllWhereListsShareAFile();
    void saveAllOfASelfIncludingCatalogue();
    void saveKeepsWhatIsNotAnEntry_data();
    void saveKeepsWhatIsNotAnEntry();
    void saveAllWithAListThatNamesNothing();
    void saveAllRemovesLeftoversOnlyWhenAsked();
    void deleteAtErasesOnlyTheSection();
    void removeErasesTheSectionAndKeepsTheCount();
    void removeOfAForeignEntry();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void failedSaveOfAFileThatCannotGrow();
    void failedDeleteKeepsTheEntry();
};

void TestGameClasses::constructorsKeepTheArgumentOrder()
{
    const TGame g(u"Abe"_s, u"/g/abe.exe"_s, u"/g/"_s, u"-w"_s, u"/g/abe.exe,1"_s);
    QCOMPARE(g.Name, u"Abe"_s);
    QCOMPARE(g.FileName, u"/g/abe.exe"_s);
    QCOMPARE(g.GamePath, u"/g/"_s);
    QCOMPARE(g.GameParams, u"-w"_s);
    QCOMPARE(g.IconLocation, u"/g/abe.exe,1"_s);
    // Neither icon is set by a constructor; only IconLocation is kept.
    QVERIFY(g.SmallIcon.isEmpty() && g.LargeIcon.isEmpty());

    const TGameList l(u"Shooters"_s, u"DEFAULTCATICON"_s, u"Shooters.ini"_s);
    QCOMPARE(l.IconLocation, u"DEFAULTCATICON"_s);
    QCOMPARE(l.FileName, u"Shooters.ini"_s);
    // An empty list has no last index, so LastIndex gives -1, one less than a count of zero.
    QCOMPARE(l.LastIndex(), -1);

    const TRootList r(u"RootList"_s, QString(), u"/p/Kelvaro.ini"_s);
    // A new root list starts with no counted categories.
    QCOMPARE(r.CategoryCount, 0);
    QCOMPARE(r.FileName, u"/p/Kelvaro.ini"_s);
}

// With three entries, Items, Discard and DeleteAt accept 0 to 2 and Insert accepts 0 to 3, so each
// operation is tried at -1 and at the first index past its range: 3, or 4 for Insert.
void TestGameClasses::indexesOutOfRange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");

    QTest::newRow("Items -1") << u"Items"_s << -1;
    QTest::newRow("Items count") << u"Items"_s << 3;
    QTest::newRow("Insert -1") << u"Insert"_s << -1;
    QTest::newRow("Insert count+1") << u"Insert"_s << 4;
    QTest::newRow("Discard -1") << u"Discard"_s << -1;
    QTest::newRow("Discard count") << u"Discard"_s << 3;
    QTest::newRow("DeleteAt -1") << u"DeleteAt"_s << -1;
    QTest::newRow("DeleteAt count") << u"DeleteAt"_s << 3;
}

void TestGameClasses::indexesOutOfRange()
{
    QFETCH(QString, operation);
    QFETCH(int, index);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    // Added with Add, so the one category "b" makes CategoryCount 1, which the checks below expect
    // to stay unchanged.
    fill(root, {u"G:a"_s, u"C:b"_s, u"G:c"_s});
    // The trailing slash gives the form of program directory that DeleteAt is called with
    // elsewhere in this suite.
    const QString programDir = dir.path() + u"/"_s;

    try {
        if (operation == u"Items")
            root.Items(index);
        else if (operation == u"Insert")
            root.Insert(game(u"new"_s), index);
        else if (operation == u"Discard")
            root.Discard(index);
        else
            root.DeleteAt(index, programDir);
        // Reached only when the operation returned normally, which counts as a failure of the
        // test.
        QFAIL("no error raised");
    } catch (const ListIndexError &error) {
        // The message quotes the rejected index as it was passed, for example "(-1)" or "(4)".
        QCOMPARE(error.message(), u"List index out of bounds (%1)"_s.arg(index));
    }
    // A refused call leaves the entries, their order and the count unchanged.
    QCOMPARE(names(root), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(root.CategoryCount, 1);
    // DeleteAt writes the list file when it succeeds; a refused call must not create it.
    QVERIFY(!QFile::exists(programDir + u"Kelvaro.ini"_s));
}

// Games are sorted by name without regard to case, while each category stays at its index. In
// "categories keep their indexes", X stays at 1 and Y at 4, and the games e, d, c, b, a fill the
// remaining slots 0, 2, 3, 5 and 6 as a, b, c, d, e. Lists holding only categories therefore keep
// their order.
void TestGameClasses::sortByName_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("games around a category")
        << QStringList{u"G:zork"_s, u"C:Shooters"_s, u"G:Abe"_s, u"G:doom"_s}
        << QStringList{u"Abe"_s, u"Shooters"_s, u"doom"_s, u"zork"_s};
    QTest::newRow("category first stays first")
        << QStringList{u"C:Zed"_s, u"G:b"_s, u"G:a"_s} << QStringList{u"Zed"_s, u"a"_s, u"b"_s};
    QTest::newRow("only categories")
        << QStringList{u"C:z"_s, u"C:a"_s, u"C:m"_s} << QStringList{u"z"_s, u"a"_s, u"m"_s};
    QTest::newRow("case does not count")
        << QStringList{u"G:carl"_s, u"G:Baker"_s, u"G:abe"_s, u"G:Dora"_s}
        << QStringList{u"abe"_s, u"Baker"_s, u"carl"_s, u"Dora"_s};
    QTest::newRow("categories keep their indexes")
        << QStringList{u"G:e"_s, u"C:X"_s, u"G:d"_s, u"G:c"_s, u"C:Y"_s, u"G:b"_s, u"G:a"_s}
        << QStringList{u"a"_s, u"X"_s, u"b"_s, u"c"_s, u"Y"_s, u"d"_s, u"e"_s};
    QTest::newRow("digits before letters") << QStringList{u"G:b"_s, u"G:2"_s, u"G:a"_s, u"G:1"_s}
                                           << QStringList{u"1"_s, u"2"_s, u"a"_s, u"b"_s};
    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("one game") << QStringList{u"G:x"_s} << QStringList{u"x"_s};
}

void TestGameClasses::sortByName()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, sorted);

    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    fill(root, items);
    // Kept so that the test can show that sorting does not touch CategoryCount.
    const int count = root.CategoryCount;
    root.SortByName();
    QCOMPARE(names(root), sorted);
    QCOMPARE(root.CategoryCount, count);
    // Every entry keeps its class.
    for (const auto &entry : root.Entries) {
        // A category is a TGameList and a game is not, so dynamic_cast tells them apart. Each name
        // must come back with the prefix it had in the input, which shows that the sort moved
        // whole objects rather than names between slots of different classes.
        const bool isCategory = dynamic_cast<TGameList *>(entry.get()) != nullptr;
        QVERIFY(items.contains((isCategory ? u"C:"_s : u"G:"_s) + entry->Name));
    }
}

// `to` is a position in the list before the move: the entry goes in front of the one that stood at
// `to`. For W X Y Z, moving 0 to 3 puts W in front of Z, giving X Y W Z. Moving 2 to 1 puts Y in
// front of X. A `to` equal to `from` or `from + 1` leaves the order as it was, and 4 (the count)
// means the end.
void TestGameClasses::moveEntryWithinList_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("result");

    QTest::newRow("0 to 3") << 0 << 3 << u"X Y W Z"_s;
    QTest::newRow("0 to 4 (end)") << 0 << 4 << u"X Y Z W"_s;
    QTest::newRow("3 to 0") << 3 << 0 << u"Z W X Y"_s;
    QTest::newRow("2 to 1") << 2 << 1 << u"W Y X Z"_s;
    QTest::newRow("1 to 1") << 1 << 1 << u"W X Y Z"_s;
    QTest::newRow("1 to 2 (same place)") << 1 << 2 << u"W X Y Z"_s;
}

void TestGameClasses::moveEntryWithinList()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, result);

    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    fill(root, {u"G:W"_s, u"C:X"_s, u"G:Y"_s, u"G:Z"_s});
    root.MoveEntry(root, from, to);
    QCOMPARE(names(root).join(u' '), result);
    // Moving within one list leaves the count of categories alone.
    QCOMPARE(root.CategoryCount, 1);
}

void TestGameClasses::moveEntryToAnotherList()
{
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    fill(root, {u"G:a"_s, u"C:b"_s, u"C:c"_s});
    // Entry 1 is the category "b", which the fill above created from "C:b".
    auto *other = static_cast<TGameList *>(root.Items(1));
    fill(*other, {u"G:x"_s, u"G:y"_s});
    TGameEntry *moved = root.Items(2);

    // MoveEntry is called on the source list; its first argument is the destination. Here entry 2
    // of root ("c") goes to index 0 of "b".
    root.MoveEntry(*other, 2, 0);
    QCOMPARE(describe(root), u"a, b[c[], x, y]"_s);
    // The moved pointer is the same address, so the object itself changed owner.
    QCOMPARE(other->Items(0), moved); // the same object, not a copy
    QCOMPARE(root.CategoryCount, 2);  // MoveEntry leaves the count alone

    // Moves the other way: entry 2 of "b" (now "y") goes to index 1 of root, in front of "b".
    other->MoveEntry(root, 2, 1);
    QCOMPARE(describe(root), u"a, y, b[c[], x]"_s);
}

// The list has three entries, so `to` 3 is a valid end position and 4 is the first one refused.
// The expected message for that row quotes 3, while the other rows quote the argument as given.
void TestGameClasses::moveEntryRefusals_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("intoOwnCategory");
    QTest::addColumn<QString>("message");

    QTest::newRow("from -1") << -1 << 0 << false << u"List index out of bounds (-1)"_s;
    QTest::newRow("from count") << 3 << 0 << false << u"List index out of bounds (3)"_s;
    QTest::newRow("to past end") << 0 << 4 << false << u"List index out of bounds (3)"_s;
    QTest::newRow("to -1") << 2 << -1 << false << u"List index out of bounds (-1)"_s;
    // Moves "b" into "inner", which lies inside "b"; the message is a KelvaroError rather than a
    // ListIndexError.
    QTest::newRow("category into itself")
        << 1 << 0 << true << u"Cannot move a category into itself"_s;
}

void TestGameClasses::moveEntryRefusals()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, intoOwnCategory);
    QFETCH(QString, message);

    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    fill(root, {u"G:a"_s, u"C:b"_s, u"G:c"_s});
    auto *b = static_cast<TGameList *>(root.Items(1));
    fill(*b, {u"C:inner"_s});
    auto *inner = static_cast<TGameList *>(b->Items(0));

    // A snapshot of the whole tree, so that a refused move can be shown to have changed nothing at
    // any depth.
    const QString before = describe(root);
    try {
        if (intoOwnCategory) {
            root.MoveEntry(*inner, from, to);
        } else {
            root.MoveEntry(root, from, to);
        }
        QFAIL("no error raised");
    } catch (const KelvaroError &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(describe(root), before);
    if (intoOwnCategory) {
        try {
            // Moving "b" straight into itself must be refused too, not only into a category nested
            // within it.
            root.MoveEntry(*b, 1, 0);
            QFAIL("no error raised");
        } catch (const KelvaroError &) {
        }
        QCOMPARE(describe(root), before);
    }
}

// Add counts a category, DeleteAt uncounts one, Clear resets to zero and Assign copies the
// source's number. Insert, Discard, SortByName, MoveEntry and Remove leave the number as it is, so
// it can differ from the real number of categories.
void TestGameClasses::categoryCountFollowsAddDeleteAtClearAssignOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);

    QCOMPARE(root.Add(game(u"a"_s)), 0);
    QCOMPARE(root.CategoryCount, 0);
    QCOMPARE(root.Add(category(u"b"_s, u"b.ini"_s)), 1);
    QCOMPARE(root.CategoryCount, 1);
    // After this, three categories are present but the count stays at 1.
    root.Insert(category(u"c"_s, u"c.ini"_s), 0);
    QCOMPARE(root.CategoryCount, 1); // Insert does not count
    root.Add(category(u"d"_s, u"d.ini"_s));
    QCOMPARE(root.CategoryCount, 2);
    // Removes "c" without uncounting it, so the count stays at 2 with two categories present.
    root.Discard(0); // c
    QCOMPARE(root.CategoryCount, 2);
    root.SortByName();
    QCOMPARE(root.CategoryCount, 2);

    // After the sort the entries are a, b, d, so LastIndex is 2 and points at the category "d".
    // DeleteAt also rewrites Kelvaro.ini in the temporary directory.
    root.DeleteAt(root.LastIndex(), programDir); // d, a category
    QCOMPARE(root.CategoryCount, 1);
    root.DeleteAt(0, programDir); // a, a game
    QCOMPARE(root.CategoryCount, 1);
    // Entry 0 is now "b", the last one left, so the list ends up empty while the count still says
    // 1.
    root.Remove(root.Items(0), programDir); // b: Remove does not count
    QCOMPARE(root.CategoryCount, 1);
    QCOMPARE(root.Count(), 0);

    TRootList source(u"src"_s, QString(), QString());
    fill(source, {u"C:x"_s, u"G:y"_s});
    // Set to a number that differs from the one real category, so that the check below shows the
    // value is copied rather than recounted.
    source.CategoryCount = 7; // Assign copies the value, whatever it is
    root.Assign(source);
    QCOMPARE(root.CategoryCount, 7);
    root.Clear();
    QCOMPARE(root.CategoryCount, 0);
    QCOMPARE(root.Count(), 0);

    // A plain list counts nothing and has no count to keep.
    TGameList list(u"l"_s, QString(), QString());
    list.Assign(source);
    QCOMPARE(describe(list), u"x[], y"_s);
}

void TestGameClasses::assignMakesAnIndependentDeepCopy()
{
    TRootList source(u"RootList"_s, u"root.ico"_s, u"/p/Kelvaro.ini"_s);
    source.Add(game(u"Abe"_s, u"/g/abe.exe"_s, u"/g/"_s, u"-x"_s, u"/g/abe.exe,2"_s));
    auto shooters = category(u"Shooters"_s, u"Shooters.ini"_s, u"DEFAULTCATICON"_s);
    shooters->Add(game(u"Doom"_s, u"/g/doom.exe"_s));
    shooters->Add(category(u"Old"_s, u"Old.ini"_s));
    shooters->SmallIcon.setImage(filledImage(16, qRgb(255, 0, 0)));
    shooters->LargeIcon.setImage(filledImage(32, qRgb(0, 255, 0)));
    source.Add(std::move(shooters));

    // Given a stale entry first, so that Assign is shown to drop what the target held before.
    TRootList copy{QString(), QString(), QString()};
    copy.Add(game(u"stale"_s));
    copy.Assign(source);

    QCOMPARE(describe(copy), u"Abe, Shooters[Doom, Old[]]"_s);
    QCOMPARE(copy.Name, u"RootList"_s);
    QCOMPARE(copy.IconLocation, u"root.ico"_s);
    QCOMPARE(copy.FileName, u"/p/Kelvaro.ini"_s);
    // The source got one category through Add, and the copy takes that count.
    QCOMPARE(copy.CategoryCount, 1);
    auto *abe = dynamic_cast<TGame *>(copy.Items(0));
    QVERIFY(abe);
    QCOMPARE(abe->FileName, u"/g/abe.exe"_s);
    QCOMPARE(abe->GamePath, u"/g/"_s);
    QCOMPARE(abe->GameParams, u"-x"_s);
    QCOMPARE(abe->IconLocation, u"/g/abe.exe,2"_s);
    auto *copiedShooters = dynamic_cast<TGameList *>(copy.Items(1));
    QVERIFY(copiedShooters);
    QCOMPARE(copiedShooters->FileName, u"Shooters.ini"_s);
    QCOMPARE(copiedShooters->IconLocation, u"DEFAULTCATICON"_s);
    // The icon images are copied along with the category; the pixel and size checks tell the two
    // images apart.
    QCOMPARE(copiedShooters->SmallIcon.image().pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(copiedShooters->LargeIcon.image().size(), QSize(32, 32));
    QVERIFY(dynamic_cast<TGameList *>(copiedShooters->Items(1)));

    // No object is shared: changing the copy leaves the source alone.
    QVERIFY(copy.Items(0) != source.Items(0));
    copiedShooters->Items(0)->Name = u"Quake"_s;
    copiedShooters->Discard(1);
    copiedShooters->SmallIcon.setImage(filledImage(16, qRgb(0, 0, 255)));
    abe->GameParams = u"changed"_s;
    copy.Discard(0);
    QCOMPARE(describe(source), u"Abe, Shooters[Doom, Old[]]"_s);
    QCOMPARE(static_cast<TGame *>(source.Items(0))->GameParams, u"-x"_s);
    QCOMPARE(source.Items(1)->SmallIcon.image().pixel(0, 0), qRgb(255, 0, 0));
}

void TestGameClasses::assignFromAnEntryInsideTheList()
{
    // The source lies inside the list it is copied into: the copy must be taken before
    // the list's entries are destroyed.
    TGameList list(u"outer"_s, QString(), u"outer.ini"_s);
    auto inner = category(u"inner"_s, u"inner.ini"_s);
    fill(*inner, {u"G:a"_s, u"C:b"_s});
    TGameList *innerPtr = inner.get();
    list.Add(std::move(inner));
    list.Add(game(u"z"_s));

    // innerPtr points at an entry owned by `list` itself, and that entry is destroyed when the
    // list's entries are replaced.
    list.Assign(*innerPtr);
    QCOMPARE(list.Name, u"inner"_s);
    QCOMPARE(describe(list), u"a, b[]"_s);

    // Assigning a list to itself leaves its name and entries as they were.
    list.Assign(list); // onto itself
    QCOMPARE(list.Name, u"inner"_s);
    QCOMPARE(describe(list), u"a, b[]"_s);
}

void TestGameClasses::assignFromUnsuitableClass_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");

    // Each row pairs a target with a source of a class it cannot take: a game and a category
    // cannot take each other, and a root cannot take a plain category or a game.
    QTest::newRow("game from category") << u"game"_s << u"list"_s;
    QTest::newRow("category from game") << u"list"_s << u"game"_s;
    QTest::newRow("root from category") << u"root"_s << u"list"_s;
    QTest::newRow("root from game") << u"root"_s << u"game"_s;
}

void TestGameClasses::assignFromUnsuitableClass()
{
    QFETCH(QString, target);
    QFETCH(QString, source);

    // Lists get one game named "kept", so that an entry list left unchanged after the refused
    // Assign can be recognised.
    const auto make = [](const QString &kind) -> std::unique_ptr<TGameEntry> {
        if (kind == u"game")
            return game(u"G"_s, u"g.exe"_s);
        std::unique_ptr<TGameList> list;
        if (kind == u"root")
            list = std::make_unique<TRootList>(u"R"_s, QString(), u"r.ini"_s);
        else
            list = category(u"L"_s, u"l.ini"_s);
        fill(*list, {u"G:kept"_s});
        return list;
    };
    const auto to = make(target);
    const auto from = make(source);
    try {
        to->Assign(*from);
        QFAIL("no error raised");
    } catch (const KelvaroError &error) {
        QCOMPARE(error.message(), u"Invalid class typecast"_s);
    }
    // A fresh object of the same kind gives the name the target had before ("G", "L" or "R"), so a
    // copied name would show.
    QCOMPARE(to->Name, make(target)->Name); // nothing copied
    if (auto *list = dynamic_cast<TGameList *>(to.get()))
        QCOMPARE(describe(*list), u"kept"_s);
}

// WriteEntry writes one section per entry, with the keys in a fixed order and an empty value
// written as "Key=". A game writes Type, GameFile, GamePath, GameParams and GameIcon; a category
// writes Type, CategoryIcon and CategoryFile.
void TestGameClasses::writeEntryWritesEveryKeyInOrder()
{
    IniDocument document;
    game(u"Abe"_s, u"D:\\Games\\Abe\\abe.exe"_s, QString(), QString(), u"x,1"_s)
        ->WriteEntry(document);
    category(u"Shooters"_s, QString(), QString())->WriteEntry(document);
    // serialize gives UTF-16LE text with CRLF line ends, which is why the expected lines go
    // through crlfLines and utf16le.
    QCOMPARE(
        document.serialize(),
        utf16le(crlfLines({u"[Abe]"_s, u"Type=Game"_s, u"GameFile=D:\\Games\\Abe\\abe.exe"_s,
                           u"GamePath="_s, u"GameParams="_s, u"GameIcon=x,1"_s, u"[Shooters]"_s,
                           u"Type=Category"_s, u"CategoryIcon="_s, u"CategoryFile="_s})));

    // A new TGame with the same name erases the section, so EraseEntry finds its section by name
    // alone.
    game(u"Abe"_s)->EraseEntry(document);
    QCOMPARE(document.readSections(), QStringList{u"Shooters"_s});
}

void TestGameClasses::saveWritesTheExampleFileExactly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Kelvaro.ini"_s);
    TRootList root(u"RootList"_s, QString(), file);
    root.Add(game(u"Abe"_s, u"D:\\Games\\Abe\\abe.exe"_s, u"D:\\Games\\Abe\\"_s, QString(),
                  u"D:\\Games\\Abe\\abe.exe,0"_s));
    root.Add(category(u"Shooters"_s, u"D:\\Launcher\\Shooters.ini"_s, u"DEFAULTCATICON"_s));
    // Save replaces the file, so the stale "[Old]" section must not appear in the result.
    QVERIFY(writeFile(file, "[Old]\r\nType=Game\r\n")); // replaced, not merged

    // FileName is absolute here, so the program directory passed in does not change where the file
    // goes.
    root.Save(dir.path() + u"/"_s);

    const QByteArray expected = utf16le(crlfLines({
        u"[Abe]"_s,
        u"Type=Game"_s,
        u"GameFile=D:\\Games\\Abe\\abe.exe"_s,
        u"GamePath=D:\\Games\\Abe\\"_s,
        u"GameParams="_s,
        u"GameIcon=D:\\Games\\Abe\\abe.exe,0"_s,
        u"[Shooters]"_s,
        u"Type=Category"_s,
        u"CategoryIcon=DEFAULTCATICON"_s,
        u"CategoryFile=D:\\Launcher\\Shooters.ini"_s,
    }));
    QCOMPARE(readFile(file), expected);
    // The file starts with the UTF-16LE byte order mark FF FE, followed by the first section
    // header in two-byte characters.
    QVERIFY(expected.startsWith("\xFF\xFE[\0A\0b\0e\0]\0\r\0\n\0"_ba));
    // Save writes only this list's file.
    QVERIFY(!QFile::exists(dir.filePath(u"Shooters.ini"_s)));
}

// Save writes names of their own straight into the file and lets a document merge
// names equal apart from case: either way the file holds what the document gives.
void TestGameClasses::saveWritesWhatTheDocumentWrites_data()
{
    // Every row begins with a game, because the test sets the first entry's GameParams through a
    // cast to TGame.
    QTest::addColumn<QStringList>("items"); // as fill() takes them

    QTest::newRow("names of their own")
        << QStringList{u"G:Abe"_s, u"C:Shooters"_s, u"G:abe2"_s, u"G:\u00C9t\u00E9"_s};
    QTest::newRow("awkward names")
        << QStringList{u"G: Lead "_s, u"G:a]b"_s, u"C:%%x"_s, u"G:"_s, u"G:tab\t"_s};
    QTest::newRow("names equal apart from case")
        << QStringList{u"G:Doom"_s, u"C:Quake"_s, u"G:DOOM"_s, u"G:quake"_s, u"G:Other"_s};
    QTest::newRow("non-ASCII names equal apart from case")
        << QStringList{u"G:\u00C9t\u00E9"_s, u"G:x"_s, u"C:\u00E9T\u00C9"_s};
}

void TestGameClasses::saveWritesWhatTheDocumentWrites()
{
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TGameList list(u"L"_s, QString(), dir.filePath(u"L.ini"_s));
    fill(list, items);
    // Leading and trailing spaces test that Save and the document handle a value needing care in
    // the same way.
    static_cast<TGame *>(list.Items(0))->GameParams = u" -quoted "_s;

    IniDocument document;
    for (const auto &entry : list.Entries)
        entry->WriteEntry(document);
    // FileName is an absolute path inside the temporary directory, so an empty program directory
    // is enough.
    list.Save(QString());
    QCOMPARE(readFile(list.FileName), document.serialize());
}

// A relative FileName is joined to the program directory, which may be given with or without a
// trailing slash. FileName itself keeps its relative form, and the process's current directory is
// left alone.
void TestGameClasses::saveResolvesRelativeNamesAgainstProgramDir()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    TGameList list(u"Cat"_s, QString(), u"sub/Cat.ini"_s);
    fill(list, {u"G:a"_s});
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));

    list.Save(dir.path() + u"/"_s);
    QVERIFY(QFile::exists(dir.filePath(u"sub/Cat.ini"_s)));
    QCOMPARE(list.FileName, u"sub/Cat.ini"_s); // kept as written
    QCOMPARE(list.resolvedFileName(dir.path() + u"/"_s), dir.path() + u"/sub/Cat.ini"_s);
    QCOMPARE(list.resolvedFileName(dir.path()), dir.path() + u"/sub/Cat.ini"_s);
    QCOMPARE(QDir::currentPath(), before); // the current directory is never changed

    const TGameList absolute(u"A"_s, QString(), u"/abs/A.ini"_s);
    // An absolute FileName ignores the program directory.
    QCOMPARE(absolute.resolvedFileName(dir.path()), u"/abs/A.ini"_s);
}

void TestGameClasses::writersFollowNamesWrittenOnWindows()
{
    // On Windows such names already name the file, so the case applies only to other systems.
    if (QDir::separator() == u'\\')
        QSKIP("Windows reads its own names");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;

    // An existing list file, named with backslashes and in another case.
    TGameList list(u"Cat"_s, QString(), u"SUB\\cat.INI"_s);
    fill(list, {u"G:a"_s, u"G:b"_s});
    // Only sub/Cat.ini exists, so the save must map "SUB\\cat.INI" onto it despite the backslash
    // and the different case of both parts.
    QVERIFY(writeFile(dir.filePath(u"sub/Cat.ini"_s), "[old]\r\n"));
    list.Save(programDir);
    QCOMPARE(list.FileName, u"SUB\\cat.INI"_s);
    // No file named with a literal backslash appears at the top level.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files), QStringList{u"Cat.ini"_s});
    TGameList check(u"check"_s, QString(), dir.filePath(u"sub/Cat.ini"_s));
    ReadListFile(check, 0, dir.path());
    QCOMPARE(describe(check), u"a, b"_s);
    // Remove rewrites the list file as well, which the second read shows by finding only "b".
    list.Remove(list.Items(0), programDir);
    check.Clear();
    ReadListFile(check, 0, dir.path());
    QCOMPARE(describe(check), u"b"_s);

    // A network share names nothing here: a list with entries cannot be written there,
    // and nothing is written anywhere else in its place.
    TGameList share(u"Share"_s, QString(), u"\\\\server\\share\\Share.ini"_s);
    // With no entries there is nothing to write, so a name that points nowhere here raises no
    // error.
    share.Save(programDir); // nothing to write, nothing to remove
    fill(share, {u"G:c"_s});
    // Both a save and a deletion must write the file, so both fail with the same message, which
    // quotes the name as the list keeps it.
    for (const auto &operation : std::initializer_list<std::function<void()>>{
             [&] { share.Save(programDir); }, [&] { share.DeleteAt(0, programDir); }}) {
        try {
            operation();
            QFAIL("no error raised");
        } catch (const KelvaroError &error) {
            QCOMPARE(error.message(), u"Unable to write to \\\\server\\share\\Share.ini"_s);
        }
    }
    // The failed DeleteAt kept the entry.
    QCOMPARE(describe(share), u"c"_s);
    // Only the "sub" directory from the first part exists: nothing was written in place of the
    // share path.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"sub"_s});
}

void TestGameClasses::saveOfAnEmptyListRemovesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Empty.ini"_s);
    // A stale file with one section, which a save of the empty list must remove rather than
    // rewrite.
    QVERIFY(writeListFile(file, gameSection(u"old"_s)));
    TGameList list(u"Empty"_s, QString(), u"Empty.ini"_s);

    list.Save(dir.path() + u"/"_s);
    QVERIFY(!QFile::exists(file));
    list.Save(dir.path() + u"/"_s); // no file to remove: no error, nothing created
    QVERIFY(!QFile::exists(file));

    TGameList read(u"Empty"_s, QString(), u"Empty.ini"_s);
    // With the file gone, reading the list gives no entries and raises no error.
    ReadListFile(read, 1, dir.path());
    QCOMPARE(read.Count(), 0);
}

// Doom and DOOM land in one section, which keeps the first name's case and position. Each key
// takes the later entry's value, including the empty GamePath and GameIcon. Reading back therefore
// gives two entries, Doom and Abe, with DOOM's values.
void TestGameClasses::namesEqualApartFromCaseShareOneSection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TGameList list(u"L"_s, QString(), dir.filePath(u"L.ini"_s));
    list.Add(game(u"Doom"_s, u"/g/doom.exe"_s, u"/g/"_s, QString(), u"doom.ico"_s));
    list.Add(game(u"Abe"_s, u"/g/abe.exe"_s));
    list.Add(game(u"DOOM"_s, u"/g2/DOOM.EXE"_s, QString(), u"-fast"_s, QString()));
    list.Save(dir.path());

    QCOMPARE(readFile(list.FileName),
             utf16le(crlfLines({u"[Doom]"_s, u"Type=Game"_s, u"GameFile=/g2/DOOM.EXE"_s,
                                u"GamePath="_s, u"GameParams=-fast"_s, u"GameIcon="_s, u"[Abe]"_s,
                                u"Type=Game"_s, u"GameFile=/g/abe.exe"_s, u"GamePath="_s,
                                u"GameParams="_s, u"GameIcon="_s})));

    TGameList read(u"L"_s, QString(), list.FileName);
    ReadListFile(read, 1, dir.path());
    QCOMPARE(describe(read), u"Doom, Abe"_s);
    auto *doom = static_cast<TGame *>(read.Items(0));
    QCOMPARE(doom->FileName, u"/g2/DOOM.EXE"_s);
    QCOMPARE(doom->GameParams, u"-fast"_s);
    QCOMPARE(doom->GamePath, QString());
}

// A category and a game whose names differ only in case share one section. The game's keys follow
// the category's, and its Type=Game replaces Type=Category, so reading back gives one game named
// "Quake".
void TestGameClasses::categoryAndGameOfTheSameName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TGameList list(u"L"_s, QString(), dir.filePath(u"L.ini"_s));
    list.Add(category(u"Quake"_s, u"Quake.ini"_s, u"DEFAULTCATICON"_s));
    list.Add(game(u"quake"_s, u"/g/quake.exe"_s));
    list.Save(dir.path());

    QCOMPARE(readFile(list.FileName),
             utf16le(crlfLines({u"[Quake]"_s, u"Type=Game"_s, u"CategoryIcon=DEFAULTCATICON"_s,
                                u"CategoryFile=Quake.ini"_s, u"GameFile=/g/quake.exe"_s,
                                u"GamePath="_s, u"GameParams="_s, u"GameIcon="_s})));
    TGameList read(u"L"_s, QString(), list.FileName);
    ReadListFile(read, 1, dir.path());
    QCOMPARE(read.Count(), 1);
    auto *quake = dynamic_cast<TGame *>(read.Items(0));
    QVERIFY(quake);
    QCOMPARE(quake->Name, u"Quake"_s);
    QCOMPARE(quake->FileName, u"/g/quake.exe"_s);
}

void TestGameClasses::saveAllWritesEveryListFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), programDir + u"Kelvaro.ini"_s);
    auto shooters = category(u"Shooters"_s, u"Shooters.ini"_s);
    auto old = category(u"Old"_s, u"Old.ini"_s);
    old->Add(game(u"Wolf"_s));
    shooters->Add(game(u"Doom"_s));
    shooters->Add(std::move(old));
    shooters->Add(category(u"Empty"_s, u"Empty.ini"_s));
    root.Add(game(u"Abe"_s));
    root.Add(std::move(shooters));
    // A stale file for the empty category; SaveAll must remove it, as Save does for an empty list.
    QVERIFY(writeListFile(dir.filePath(u"Empty.ini"_s), gameSection(u"gone"_s)));

    root.SaveAll(programDir);

    TRootList read(u"RootList"_s, QString(), root.FileName);
    // Reading the root back through ReadListFile descends into every category file that SaveAll
    // wrote.
    ReadListFile(read, 0, programDir);
    QCOMPARE(describe(read), u"Abe, Shooters[Doom, Old[Wolf], Empty[]]"_s);
    QVERIFY(!QFile::exists(dir.filePath(u"Empty.ini"_s)));
}

void TestGameClasses::entriesDigestTellsEveryChange_data()
{
    QTest::addColumn<std::function<void(TGameList &)>>("change");

    // The rows use indexes 0, 1 and 3, which are games in the list that build() makes.
    auto gameAt = [](TGameList &list, int index) {
        return static_cast<TGame *>(list.Items(index));
    };
    QTest::newRow("a name") << std::function<void(TGameList &)>(
        [=](TGameList &list) { gameAt(list, 1)->Name = u"B2"_s; });
    QTest::newRow("a name in another case") << std::function<void(TGameList &)>(
        [=](TGameList &list) { gameAt(list, 1)->Name = u"b"_s; });
    QTest::newRow("a value") << std::function<void(TGameList &)>(
        [=](TGameList &list) { gameAt(list, 0)->GameParams = u"-x"_s; });
    QTest::newRow("values swapped between two keys") << std::function<void(TGameList &)>(
        [=](TGameList &list) { std::swap(gameAt(list, 0)->FileName, gameAt(list, 0)->GamePath); });
    // "A1" with "a.exe" becomes "A" with "1a.exe": the joined text stays the same, so the digest
    // must keep the fields apart.
    QTest::newRow("text moved from a name into a value")
        << std::function<void(TGameList &)>([=](TGameList &list) {
               gameAt(list, 0)->Name = u"A"_s;
               gameAt(list, 0)->FileName = u"1a.exe"_s;
           });
    // Entries of one name stand in a row: the second one's keys must still count.
    QTest::newRow("the second of two games of one name") << std::function<void(TGameList &)>(
        [=](TGameList &list) { gameAt(list, 3)->FileName = u"other.exe"_s; });
    QTest::newRow("two games of one name become one name and another")
        << std::function<void(TGameList &)>(
               [=](TGameList &list) { gameAt(list, 3)->Name = u"D2"_s; });
    QTest::newRow("two games swapped") << std::function<void(TGameList &)>(
        [](TGameList &list) { std::swap(list.Entries[0], list.Entries[1]); });
    // Entry 4 is the category "C", the last entry that build() adds.
    QTest::newRow("a game removed")
        << std::function<void(TGameList &)>([](TGameList &list) { list.Discard(4); });
    QTest::newRow("a category's file") << std::function<void(TGameList &)>([](TGameList &list) {
        static_cast<TGameList *>(list.Items(4))->FileName = u"other.ini"_s;
    });
}

void TestGameClasses::entriesDigestTellsEveryChange()
{
    QFETCH(std::function<void(TGameList &)>, change);
    // Builds the same five entries each time: A1, B, two games named D, and the category C with
    // the file c.ini.
    auto build = [] {
        auto list = std::make_unique<TGameList>(u"L"_s, QString(), u"L.ini"_s);
        list->Add(game(u"A1"_s, u"a.exe"_s, u"C:\\A"_s, QString(), u"a.exe,0"_s));
        list->Add(game(u"B"_s, u"b.exe"_s));
        list->Add(game(u"D"_s, u"d.exe"_s));
        list->Add(game(u"D"_s, u"d.exe"_s));
        list->Add(category(u"C"_s, u"c.ini"_s));
        return list;
    };
    const auto original = build();
    auto changed = build();
    // The same entries give the same digest, computed anew each time.
    QCOMPARE(changed->EntriesDigest(), original->EntriesDigest());
    // Two calls on one unchanged list must agree, so the digest does not depend on when it is
    // computed.
    QCOMPARE(original->EntriesDigest(), original->EntriesDigest());
    change(*changed);
    QVERIFY(changed->EntriesDigest() != original->EntriesDigest());
}

void TestGameClasses::saveAllRewritesOnlyTheListsThatChanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    auto shooters = category(u"Shooters"_s, u"Shooters.ini"_s);
    auto old = category(u"Old"_s, u"Old.ini"_s);
    old->Add(game(u"Wolf"_s));
    // A reference kept before the move; the object stays where it is, so the reference remains
    // valid inside the tree.
    TGameList &oldList = *old;
    shooters->Add(game(u"Doom"_s));
    shooters->Add(std::move(old));
    root.Add(game(u"Abe"_s));
    root.Add(std::move(shooters));
    root.SaveAll(programDir);

    const QStringList files{u"Kelvaro.ini"_s, u"Shooters.ini"_s, u"Old.ini"_s};
    // Back-dating every file lets the test see which files the second SaveAll rewrote.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-30);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        // The file is opened first because QFileDevice::setFileTime works only on an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    oldList.Items(0)->Name = u"Wolfenstein"_s;
    root.SaveAll(programDir);

    const auto rewritten = [&](const QString &name) {
        // Allows two seconds of difference, because file systems store modification times with
        // limited precision.
        return qAbs(QFileInfo(dir.filePath(name)).lastModified().toUTC().secsTo(longAgo)) > 2;
    };
    QVERIFY(!rewritten(u"Kelvaro.ini"_s));
    QVERIFY(!rewritten(u"Shooters.ini"_s));
    QVERIFY(rewritten(u"Old.ini"_s));
    // root.FileName is relative, so the reader is given the full path.
    TRootList read(u"RootList"_s, QString(), programDir + root.FileName);
    ReadListFile(read, 0, programDir);
    QCOMPARE(describe(read), u"Abe, Shooters[Doom, Old[Wolfenstein]]"_s);
}

void TestGameClasses::saveAllIsAllOrNothing_data()
{
    QTest::addColumn<int>("failing");
    // The first row lets every file fit; each other row makes the file at index k of
    // CatalogueFiles too large.
    QTest::newRow("nothing fails") << -1;
    for (int k = 0; k < CatalogueFiles.size(); ++k)
        QTest::addRow("%s fails", qPrintable(CatalogueFiles[k])) << k;
}

void TestGameClasses::saveAllIsAllOrNothing()
{
    QFETCH(int, failing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList old(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    buildCatalogue(old, false);
    old.SaveAll(programDir);
    QList<QByteArray> before;
    for (const QString &name : CatalogueFiles)
        before.append(readFile(dir.filePath(name)));

    // The file of the failing list no longer fits once it holds its new entries; every
    // other file does, and is written before or after it.
    TRootList changed(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    // `failing` doubles as bigList, so the failing list's file gets 300 more games, and -1 adds
    // none.
    buildCatalogue(changed, true, failing);
    {
        // The limit holds only inside this block, so the checks below run without it.
        FileSizeLimit limit(4096);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        try {
            changed.SaveAll(programDir);
            QVERIFY2(failing < 0, "no error raised");
        } catch (const KelvaroError &error) {
            QVERIFY(failing >= 0);
            // The message quotes the file name as the list keeps it, relative to the program
            // directory.
            QCOMPARE(error.message(), u"Unable to write to "_s + CatalogueFiles[failing]);
        }
    }

    // Hidden files are listed too, so a temporary file left behind by the save would appear here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u"A.ini"_s, u"B.ini"_s, u"C.ini"_s, u"Kelvaro.ini"_s,
                          u"Sub.ini"_s})); // no temporary left
    TRootList read(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    ReadListFile(read, 0, programDir);
    if (failing >= 0) {
        // Every file is byte for byte as before, including those that would be written before the
        // failing one, so a failure changes no file.
        for (int i = 0; i < CatalogueFiles.size(); ++i)
            QCOMPARE(readFile(dir.filePath(CatalogueFiles[i])), before[i]);
        // The moved game is where it was, not lost on the way.
        QCOMPARE(describe(read), u"R, A[A, Moved, Sub[S]], B[B], C[C]"_s);
    } else {
        QCOMPARE(describe(read), u"R 2, A[A 2, Sub[S 2]], B[B 2, Moved], C[C 2]"_s);
    }
}

// Two categories naming one file: it ends up holding the later one, also when it held
// that one's content already.
void TestGameClasses::saveAllWhereListsShareAFile_data()
{
    QTest::addColumn<QString>("secondGame");
    QTest::newRow("the same entries") << u"one"_s;
    QTest::newRow("different entries") << u"two"_s;
}

// Two lists may share a file only while they hold the same entries; otherwise one of
// them would lose its games, so the save is refused before any file changes.
void TestGameClasses::saveAllWhereListsShareAFile()
{
    QFETCH(QString, secondGame);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    root.Add(game(u"Abe"_s));
    auto first = category(u"First"_s, u"Same.ini"_s);
    first->Add(game(u"one"_s));
    auto second = category(u"Second"_s, u"Same.ini"_s);
    second->Add(game(secondGame));
    root.Add(std::move(first));
    root.Add(std::move(second));
    QVERIFY(writeListFile(dir.filePath(u"Kelvaro.ini"_s), gameSection(u"Zork"_s)));
    QVERIFY(writeListFile(dir.filePath(u"Same.ini"_s), gameSection(u"old"_s)));
    const QByteArray rootBytes = readFile(dir.filePath(u"Kelvaro.ini"_s));
    const QByteArray sameBytes = readFile(dir.filePath(u"Same.ini"_s));

    // With equal entries the shared file simply holds them: gameSection("one") replaces the old
    // content.
    if (secondGame == u"one"_s) {
        root.SaveAll(programDir);
        QCOMPARE(readFile(dir.filePath(u"Same.ini"_s)), utf16le(crlfLines(gameSection(u"one"_s))));
        return;
    }
    try {
        root.SaveAll(programDir);
        QFAIL("no error raised");
    } catch (const KelvaroError &error) {
        // The path in the message uses the platform's native separators.
        QCOMPARE(error.message(),
                 u"The list file "_s + QDir::toNativeSeparators(dir.filePath(u"Same.ini"_s)) +
                     u" is named by the categories \"First\" and \"Second\", which hold "
                     u"different entries. Nothing was saved; give one of them a list file of "
                     u"its own."_s);
    }
    QCOMPARE(readFile(dir.filePath(u"Kelvaro.ini"_s)), rootBytes);
    QCOMPARE(readFile(dir.filePath(u"Same.ini"_s)), sameBytes);
    // Only the two files written above exist; no temporary file was left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A root list that names itself as a category is read down to the depth bound, where
// the lists stay empty: a save of it without changes writes nothing, and above all
// does not take those empty lists for the file's content.
void TestGameClasses::saveAllOfASelfIncludingCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    // The root file names itself as the list file of the category "Again".
    QVERIFY(writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Abe"_s) + categorySection(u"Again"_s, u"Kelvaro.ini"_s)));
    const QByteArray bytes = readFile(dir.filePath(u"Kelvaro.ini"_s));
    TRootList root(u"RootList"_s, QString(), dir.filePath(u"Kelvaro.ini"_s));
    ReadListFile(root, 0, programDir);
    TRootList copy(u"RootList"_s, QString(), QString());
    // Assigning to a copy and back gives the tree the same content it had after reading, which
    // SaveAll must still treat as unchanged.
    copy.Assign(root); // as the Edit Gamelists dialog's working copy comes back
    root.Assign(copy);
    root.SaveAll(programDir);
    // The file keeps its bytes, so the empty lists read at the depth bound were not written over
    // it.
    QCOMPARE(readFile(dir.filePath(u"Kelvaro.ini"_s)), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestGameClasses::saveKeepsWhatIsNotAnEntry_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("edit");
    // An empty expected value stands for the file as it was before the save.
    QTest::addColumn<QByteArray>("expected"); // empty: the file as it was

    // Holds a leading comment, an unknown key (Rating), a comment after Doom's keys and a Quake
    // section without a Type key.
    const QByteArray shooters = "; my shooters\n[Doom]\nType=Game\nGameFile=/games/doom\n"
                                "Rating=5\n; the best one\n[Quake]\nGameFile=/games/quake\n";
    QTest::newRow("plain text, no sections")
        << QByteArray("Notes on my games.\nNo sections.\n") << u"none"_s << QByteArray();
    QTest::newRow("settings of another program")
        << QByteArray("; app settings\n[General]\nfoo=1\nbar=2\n") << u"none"_s << QByteArray();
    QTest::newRow("hand-written in UTF-8, unchanged")
        << QByteArray("[Doom]\nGameFile=/games/doom\n") << u"none"_s << QByteArray();
    QTest::newRow("only comments, named by a new category")
        << QByteArray("; nothing here yet\n") << u"not read"_s << QByteArray();
    // The new key goes into Doom's section after its last key, in front of the comment that
    // follows.
    QTest::newRow("a value changed: comments and unknown keys stay")
        << shooters << u"params"_s
        << QByteArray("; my shooters\n[Doom]\nType=Game\nGameFile=/games/doom\nRating=5\n"
                      "GameParams=-fast\n; the best one\n[Quake]\nGameFile=/games/quake\n");
    // A new game is appended after everything else in the file, with all its keys.
    QTest::newRow("a game added")
        << shooters << u"add"_s
        << shooters + "[Hexen]\nType=Game\nGameFile=/games/hexen\nGamePath=\nGameParams=\n"
                      "GameIcon=\n";
    // Removing Doom drops its section lines but keeps the comment after them and the [Options]
    // section, whose type is not an entry.
    QTest::newRow("a game removed: its comments and the section after it stay")
        << QByteArray("[Doom]\nGameFile=/games/doom\n; doom notes\n[Options]\nType=Settings\n"
                      "Volume=3\n[Quake]\nGameFile=/games/quake\n")
        << u"remove Doom"_s
        << QByteArray("; doom notes\n[Options]\nType=Settings\nVolume=3\n[Quake]\n"
                      "GameFile=/games/quake\n");
    // Sorting moves each section together with the lines that follow it, so "; zork notes" goes
    // with Zork.
    QTest::newRow("sorted: each section takes along what follows it")
        << QByteArray("[Zork]\nGameFile=z\n; zork notes\n[Abe]\nGameFile=a\n") << u"sort"_s
        << QByteArray("[Abe]\nGameFile=a\n[Zork]\nGameFile=z\n; zork notes\n");
    QTest::newRow("every game removed: the file stays with the rest")
        << QByteArray("[Doom]\nGameFile=/games/doom\n[Options]\nType=Settings\nVolume=3\n")
        << u"remove all"_s << QByteArray("[Options]\nType=Settings\nVolume=3\n");
}

// A list file may hold what a person or another program wrote: a save changes only the
// entries' sections, and a file is written only when its list changed.
void TestGameClasses::saveKeepsWhatIsNotAnEntry()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, edit);
    QFETCH(QByteArray, expected);
    if (expected.isEmpty())
        expected = file;

    // Each edit runs twice in a fresh directory, once through the whole save and once through the
    // category's own Save.
    for (const bool whole : {true, false}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programDir = dir.path() + u"/"_s;
        const QString catFile = dir.filePath(u"Cat.conf"_s);
        QVERIFY(writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                              gameSection(u"R"_s) + categorySection(u"Cat"_s, u"Cat.conf"_s)));
        QVERIFY(writeFile(catFile, file));
        TRootList root(u"RootList"_s, QString(), dir.filePath(u"Kelvaro.ini"_s));
        ReadListFile(root, 0, programDir);
        // Entry 1 of the root is the category read from Cat.conf; dynamic_cast on a reference
        // throws std::bad_cast if it is not a list.
        auto &cat = dynamic_cast<TGameList &>(*root.Items(1));
        const auto indexOf = [&](const QString &name) { return int(names(cat).indexOf(name)); };
        if (edit == u"params") {
            static_cast<TGame &>(*cat.Items(indexOf(u"Doom"_s))).GameParams = u"-fast"_s;
        } else if (edit == u"add") {
            cat.Add(game(u"Hexen"_s, u"/games/hexen"_s));
        } else if (edit == u"remove Doom") {
            cat.Discard(indexOf(u"Doom"_s));
        } else if (edit == u"sort") {
            cat.SortByName();
        } else if (edit == u"remove all") {
            while (cat.Count() > 0)
                cat.Discard(0);
        } else if (edit == u"not read") {
            // Clears what the read recorded about the file, so the list looks as if its file had
            // never been read.
            cat.ReadFile.clear();
            cat.ReadDigest.clear();
        }
        // The root list changes in every case, so that the whole save writes.
        root.Items(0)->Name = u"R2"_s;
        // Both paths must give the same bytes for Cat.conf.
        if (whole)
            root.SaveAll(programDir);
        else
            cat.Save(programDir);
        QCOMPARE(readFile(catFile), expected);
        // Only the two list files exist, so no temporary file was left by either path.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// A category on a network share cannot be written here: the whole save fails before
// any list file changes. Without entries it has nothing to write and is passed over.
void TestGameClasses::saveAllWithAListThatNamesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    buildCatalogue(root, false);
    root.SaveAll(programDir);
    const QByteArray rootBytes = readFile(dir.filePath(u"Kelvaro.ini"_s));
    const QByteArray aBytes = readFile(dir.filePath(u"A.ini"_s));

    TRootList changed(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    buildCatalogue(changed, true);
    // A category named by a network path, which names nothing on this system; it is still empty.
    auto share = category(u"Share"_s, u"\\\\server\\share\\Share.ini"_s);
    TGameList &shareList = *share;
    changed.Add(std::move(share));
    // The empty share is passed over, while the rest of the second version is written, so
    // Kelvaro.ini changes.
    changed.SaveAll(programDir); // empty: nothing to write
    QVERIFY(readFile(dir.filePath(u"Kelvaro.ini"_s)) != rootBytes);

    // Writes the first version again, giving known bytes that the failed save below must leave
    // untouched.
    root.SaveAll(programDir); // back to the first version
    QCOMPARE(readFile(dir.filePath(u"A.ini"_s)), aBytes);
    // With an entry the share now has something to write, so the whole save fails before any file
    // changes.
    shareList.Add(game(u"far away"_s));
    try {
        changed.SaveAll(programDir);
        QFAIL("no error raised");
    } catch (const KelvaroError &error) {
        QCOMPARE(error.message(), u"Unable to write to \\\\server\\share\\Share.ini"_s);
    }
    QCOMPARE(readFile(dir.filePath(u"Kelvaro.ini"_s)), rootBytes);
    QCOMPARE(readFile(dir.filePath(u"A.ini"_s)), aBytes);
    // The five catalogue files and nothing else, so the failed save left no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             CatalogueFiles.size()); // no temporary left
}

void TestGameClasses::saveAllRemovesLeftoversOnlyWhenAsked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    buildCatalogue(root, false);
    root.SaveAll(programDir);
    // Names made of a catalogue list file plus a six-character suffix count as leftovers. A longer
    // suffix or a file of another name is kept.
    const QStringList leftovers = {u"Kelvaro.ini.aB3dEf"_s, u"Sub.ini.Zz9zzz"_s};
    const QStringList kept = {u"Sub.ini.backup"_s, u"Other.ini.aB3dEf"_s};
    for (const QString &name : leftovers + kept)
        QVERIFY(writeFile(dir.filePath(name), "x"));

    // With Keep every extra file stays, leftovers included.
    root.SaveAll(programDir, LeftoverTemporaries::Keep);
    for (const QString &name : leftovers + kept)
        QVERIFY(QFile::exists(dir.filePath(name)));

    // With Remove only the leftovers go; the other two files stay.
    root.SaveAll(programDir, LeftoverTemporaries::Remove);
    for (const QString &name : leftovers)
        QVERIFY(!QFile::exists(dir.filePath(name)));
    for (const QString &name : kept)
        QVERIFY(QFile::exists(dir.filePath(name)));
}

void TestGameClasses::deleteAtErasesOnlyTheSection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    auto shooters = category(u"Shooters"_s, u"Shooters.ini"_s);
    shooters->Add(game(u"Doom"_s));
    root.Add(game(u"Abe"_s));
    root.Add(std::move(shooters));
    root.Add(game(u"Zork"_s));
    root.SaveAll(programDir);
    const QByteArray shootersFile = readFile(dir.filePath(u"Shooters.ini"_s));

    // Entry 1 is the category Shooters: DeleteAt removes it from the tree, uncounts it and erases
    // its section from Kelvaro.ini.
    root.DeleteAt(1, programDir);
    QCOMPARE(describe(root), u"Abe, Zork"_s);
    QCOMPARE(root.CategoryCount, 0);
    QCOMPARE(readFile(dir.filePath(u"Kelvaro.ini"_s)),
             utf16le(crlfLines(gameSection(u"Abe"_s) + gameSection(u"Zork"_s))));
    // The category's own list file stays.
    QCOMPARE(readFile(dir.filePath(u"Shooters.ini"_s)), shootersFile);
}

void TestGameClasses::removeErasesTheSectionAndKeepsTheCount()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    // An 8-bit file stays 8-bit when a section is erased from it.
    QVERIFY(writeFile(dir.filePath(u"Kelvaro.ini"_s),
                      "[Abe]\r\nType=Game\r\n[Caf\xE9]\r\nType=Category\r\n"));
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    ReadListFile(root, 0, programDir);
    QCOMPARE(describe(root), u"Abe, Café[]"_s);
    QCOMPARE(root.CategoryCount, 1);

    // Remove erases the section from the file but, unlike DeleteAt, leaves CategoryCount at 1.
    root.Remove(root.Items(1), programDir);
    QCOMPARE(describe(root), u"Abe"_s);
    QCOMPARE(root.CategoryCount, 1);
    const QByteArray bytes = readFile(dir.filePath(u"Kelvaro.ini"_s));
    // The rewritten file still starts with "[Abe]" and no byte order mark, so it kept its 8-bit
    // form.
    QVERIFY(bytes.startsWith("[Abe]"));
    QVERIFY(!bytes.contains("Caf"));
}

void TestGameClasses::removeOfAForeignEntry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TGameList list(u"L"_s, QString(), u"L.ini"_s);
    fill(list, {u"G:a"_s});
    // An entry with the same name as the list's one entry but not in the list: Remove finds
    // entries by identity, so it reports index -1.
    TGame stranger(u"a"_s, QString(), QString(), QString(), QString());
    try {
        list.Remove(&stranger, dir.path());
        QFAIL("no error raised");
    } catch (const ListIndexError &error) {
        QCOMPARE(error.message(), u"List index out of bounds (-1)"_s);
    }
    QCOMPARE(list.Count(), 1);
}

void TestGameClasses::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("directoryInPlace");

    // Two ways the file cannot be written: its directory does not exist, or a directory stands at
    // its path.
    QTest::newRow("missing directory") << u"missing/L.ini"_s << false;
    QTest::newRow("directory where the file is") << u"L.ini"_s << true;
}

void TestGameClasses::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, directoryInPlace);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (directoryInPlace) {
        QVERIFY(QDir(dir.path()).mkdir(fileName));
        QVERIFY(writeFile(dir.filePath(fileName + u"/keep.txt"_s), "kept"));
    }
    TGameList list(u"L"_s, QString(), fileName);
    fill(list, {u"G:a"_s, u"C:b"_s});
    try {
        list.Save(dir.path());
        QFAIL("no error raised");
    } catch (const KelvaroError &error) {
        // The name as the list keeps it.
        QCOMPARE(error.message(), u"Unable to write to "_s + fileName);
    }
    // Both entries stay in memory after the failed save.
    QCOMPARE(list.Count(), 2);
    QCOMPARE(readFile(dir.filePath(fileName + u"/keep.txt"_s)),
             directoryInPlace ? "kept"_ba : QByteArray());
    // The failed save created nothing: the directory holds only what the test itself made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             directoryInPlace ? QStringList{fileName} : QStringList{});
}

void TestGameClasses::failedSaveOfAFileThatCannotGrow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"L.ini"_s);
    const QByteArray old = utf16le(crlfLines(gameSection(u"old"_s)));
    QVERIFY(writeFile(file, old));
    TGameList list(u"L"_s, QString(), file);
    for (int i = 0; i < 50; ++i)
        list.Add(game(u"Game %1"_s.arg(i), u"/games/game%1/game.exe"_s.arg(i)));

    {
        // One hundred bytes more than the old file, far too little for fifty games, so the new
        // file cannot be written whole.
        FileSizeLimit limit(old.size() + 100);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        try {
            list.Save(QString());
            QFAIL("no error raised");
        } catch (const KelvaroError &error) {
            QCOMPARE(error.message(), u"Unable to write to "_s + file);
        }
    }
    // The old bytes are still there, so the failed write did not replace or cut short the file.
    QCOMPARE(readFile(file), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{u"L.ini"_s}); // no temporary file left behind
}

void TestGameClasses::failedDeleteKeepsTheEntry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + u"/"_s;
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    root.Add(category(u"Cat"_s, u"Cat.ini"_s));
    // Forty games keep the file far above the limit even after one entry is deleted.
    for (int i = 0; i < 40; ++i)
        root.Add(game(u"Game %1"_s.arg(i), u"/games/%1/game.exe"_s.arg(i)));
    root.Save(programDir);
    const QByteArray before = readFile(dir.filePath(u"Kelvaro.ini"_s));
    const QString catalogue = describe(root);

    // With a 200-byte limit the rewrite after any deletion fails, while the file written above is
    // already in place.
    FileSizeLimit limit(200); // the shortened file no longer fits
    if (!limit.active())
        QSKIP("cannot limit the file size here");
    const auto expectFailure = [&](const std::function<void()> &operation) {
        try {
            operation();
            QFAIL("no error raised");
        } catch (const KelvaroError &error) {
            QCOMPARE(error.message(), u"Unable to write to Kelvaro.ini"_s);
        }
    };
    // Entry 0 is the category Cat; the failed deletion keeps it and leaves the count at 1.
    expectFailure([&] { root.DeleteAt(0, programDir); });
    QCOMPARE(root.CategoryCount, 1);
    // Entry 1 is the game "Game 0"; the failed Remove keeps it as well.
    expectFailure([&] { root.Remove(root.Items(1), programDir); });
    QCOMPARE(describe(root), catalogue);
    // Neither failed operation changed the tree or the bytes of Kelvaro.ini.
    QCOMPARE(readFile(dir.filePath(u"Kelvaro.ini"_s)), before);
}

KELVARO_TEST_MAIN(TestGameClasses)
#include "tst_gameclasses.moc"

// Finding games anywhere in the catalogue: folding, matching and ranking.

#include "catalogue/GameClasses.h"
#include "catalogue/GameSearch.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates a sub-category named after its own ini file ("Shooters" gets "Shooters.ini") and hands
// ownership to list. The returned pointer lets games be added to it afterwards and stays usable
// while list holds the category.
TGameList *addCategory(TGameList &list, const QString &name)
{
    auto category = std::make_unique<TGameList>(name, QString(), name + u".ini"_s);
    TGameList *added = category.get();
    list.Add(std::move(category));
    return added;
}

// Adds a game that has only a name and a program file. The three other strings are left empty, so
// only the name, the file and the category path can match a search.
void addGame(TGameList &list, const QString &name, const QString &file)
{
    list.Add(std::make_unique<TGame>(name, file, QString(), QString(), QString()));
}

// Root: two games and three categories, one of them with a sub-category; names with
// accents, letters that do not decompose, the same word in names, paths and files.
std::unique_ptr<TRootList> catalogue()
{
    auto root = std::make_unique<TRootList>(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    // The Windows folders "Infocom" and "Games" sit in this program path so that a test can show
    // folders are not searched. Only "zork.exe" is.
    addGame(*root, u"Zork"_s, u"C:\\Games\\Infocom\\zork.exe"_s);
    TGameList *shooters = addCategory(*root, u"Shooters"_s);
    addGame(*shooters, u"Quake"_s, u"quake.exe"_s);
    addGame(*shooters, u"Final Doom"_s, u"fdoom.exe"_s);
    addGame(*shooters, u"Doomsday"_s, u"dday.exe"_s);
    // A Unix path: only "doom" after the last slash counts as the file name, so "usr" finds
    // nothing.
    addGame(*shooters, u"Doom"_s, u"/usr/games/doom"_s);
    addGame(*shooters, u"Enemy Territory Quake Wars"_s, u"etqw.exe"_s);
    // Arena matches "quake" only through its file "quake3.exe", which gives it the lowest rank in
    // the "ranks" row.
    addGame(*shooters, u"Arena"_s, u"quake3.exe"_s);
    TGameList *classics = addCategory(*shooters, u"Classics"_s);
    addGame(*classics, u"Wolfenstein 3D"_s, u"wolf3d.exe"_s);
    addGame(*classics, u"Heretic"_s, u"heretic.exe"_s);
    addGame(*root, u"Abe's Oddysee"_s, u"abe.exe"_s);
    TGameList *rpg = addCategory(*root, u"Rôle-Playing"_s);
    addGame(*rpg, u"Pokémon Red"_s, u"pokered.gb"_s);
    addGame(*rpg, u"Ørnulf's Quest"_s, u"ornulf.exe"_s);
    addGame(*rpg, u"Æon Flux"_s, u"aeon.exe"_s);
    TGameList *racing = addCategory(*root, u"Racing"_s);
    // "quake" sits inside the word "Earthquake" here, not at the start of a word, which puts this
    // game in the third rank.
    addGame(*racing, u"Earthquake Rally"_s, u"rally.exe"_s);
    addGame(*racing, u"Straße Racer"_s, u"strasse.exe"_s);
    // A category with no games. It adds nothing to the 15 games the index counts.
    addCategory(*racing, u"Empty"_s);
    return root;
}

// "name" for a game of the root, "name @ path" for the others.
QStringList describe(const GameSearchIndex &index, const std::vector<GameSearchIndex::Hit> &hits)
{
    // Root games have an empty category path, so only their name is shown. Nested games show the
    // path joined by " › ", for example "Heretic @ Shooters › Classics".
    QStringList result;
    for (const GameSearchIndex::Hit &hit : hits) {
        const GameSearchIndex::Game &game = index.game(hit.game);
        const QString path = index.categoryPath(game);
        result << (path.isEmpty() ? game.game->Name : game.game->Name + u" @ "_s + path);
    }
    return result;
}

} // namespace

class TestGameSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs each slot once per row that its matching _data slot adds.
    void folding_data();
    void folding();
    void matchingAndRanking_data();
    void matchingAndRanking();
    void typingOnGivesWhatAFreshSearchGives_data();
    void typingOnGivesWhatAFreshSearchGives();
    void longNamesAreSortedInFull();
    void gamesKnowTheirListAndDepth();
    void rebuildFollowsTheCatalogue();
};

void TestGameSearch::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("plain") << u"Doom"_s << u"doom"_s;
    // Tabs, newlines and runs of blanks become one space, and blanks at either end are dropped.
    QTest::newRow("blanks collapsed and trimmed") << u"  Half \t Life\n2  "_s << u"half life 2"_s;
    QTest::newRow("accents") << u"Pokémon Élite Façade"_s << u"pokemon elite facade"_s;
    QTest::newRow("decomposed already") << u"Poke\u0301mon"_s << u"pokemon"_s;
    QTest::newRow("letters without decomposition")
        << u"Æon Ørnulf Straße Łódź Œuvre Þór"_s << u"aeon ornulf strasse lodz oeuvre thor"_s;
    QTest::newRow("capital dotted I") << u"İstanbul"_s << u"istanbul"_s;
    // Full-width letters and the "fi" ligature fold to their plain letters, so compatibility forms
    // match typed text.
    QTest::newRow("full-width and ligature") << u"ＤＯＯＭ ﬁre"_s << u"doom fire"_s;
    QTest::newRow("no-break space and soft hyphen") << u"Half\u00a0Li\u00adfe"_s << u"half life"_s;
    QTest::newRow("other scripts kept, case folded") << u"Ведьмак 3"_s << u"ведьмак 3"_s;
    // Text made only of blanks folds to an empty string. A search for it therefore has no words
    // and shows nothing.
    QTest::newRow("blanks only") << u" \t "_s << QString();
}

void TestGameSearch::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FoldForSearch(text), folded);
}

void TestGameSearch::matchingAndRanking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("results");

    QTest::newRow("empty text shows nothing") << QString() << QStringList();
    QTest::newRow("blanks show nothing") << u"   "_s << QStringList();
    QTest::newRow("no match") << u"xyzzy"_s << QStringList();
    // Names starting with the text, then a word of the name starting with it, then
    // the name holding it, then the path or file holding it; by name within each.
    QTest::newRow("ranks") << u"quake"_s
                           << QStringList{u"Quake @ Shooters"_s,
                                          u"Enemy Territory Quake Wars @ Shooters"_s,
                                          u"Earthquake Rally @ Racing"_s, u"Arena @ Shooters"_s};
    QTest::newRow("prefixes first, by name")
        << u"doom"_s
        << QStringList{u"Doom @ Shooters"_s, u"Doomsday @ Shooters"_s, u"Final Doom @ Shooters"_s};
    QTest::newRow("case ignored") << u"DOOM"_s
                                  << QStringList{u"Doom @ Shooters"_s, u"Doomsday @ Shooters"_s,
                                                 u"Final Doom @ Shooters"_s};
    // No name starts a word with "oom", so all three games share the "name holds it" rank and are
    // ordered by name alone.
    QTest::newRow("inside a word, by name")
        << u"oom"_s
        << QStringList{u"Doom @ Shooters"_s, u"Doomsday @ Shooters"_s, u"Final Doom @ Shooters"_s};
    QTest::newRow("accent in the name")
        << u"pokemon"_s << QStringList{u"Pokémon Red @ Rôle-Playing"_s};
    QTest::newRow("accent typed") << u"POKÉMON"_s << QStringList{u"Pokémon Red @ Rôle-Playing"_s};
    QTest::newRow("ø") << u"ornulf"_s << QStringList{u"Ørnulf's Quest @ Rôle-Playing"_s};
    QTest::newRow("ß") << u"strasse"_s << QStringList{u"Straße Racer @ Racing"_s};
    // Each typed word must match on its own, in any order. "Doom" alone lacks "final", so only one
    // game is left.
    QTest::newRow("several words, any order")
        << u"doom final"_s << QStringList{u"Final Doom @ Shooters"_s};
    QTest::newRow("several word parts") << u"fin oom"_s << QStringList{u"Final Doom @ Shooters"_s};
    QTest::newRow("category path, accent ignored")
        << u"role"_s
        << QStringList{u"Æon Flux @ Rôle-Playing"_s, u"Ørnulf's Quest @ Rôle-Playing"_s,
                       u"Pokémon Red @ Rôle-Playing"_s};
    QTest::newRow("nested category path") << u"classics"_s
                                          << QStringList{u"Heretic @ Shooters › Classics"_s,
                                                         u"Wolfenstein 3D @ Shooters › Classics"_s};
    // Every game matches only through its path, including the games of the nested Classics
    // category. All of them share one rank, so the order is plain name order.
    QTest::newRow("every game below a category, by name")
        << u"shooters"_s
        << QStringList{u"Arena @ Shooters"_s,      u"Doom @ Shooters"_s,
                       u"Doomsday @ Shooters"_s,   u"Enemy Territory Quake Wars @ Shooters"_s,
                       u"Final Doom @ Shooters"_s, u"Heretic @ Shooters › Classics"_s,
                       u"Quake @ Shooters"_s,      u"Wolfenstein 3D @ Shooters › Classics"_s};
    // Words may match different fields: "shooters" matches the upper category in the path and
    // "her" matches the name Heretic.
    QTest::newRow("upper category in the path")
        << u"shooters her"_s << QStringList{u"Heretic @ Shooters › Classics"_s};
    QTest::newRow("program file name")
        << u"wolf3d"_s << QStringList{u"Wolfenstein 3D @ Shooters › Classics"_s};
    QTest::newRow("file name with its extension") << u"zork.exe"_s << QStringList{u"Zork"_s};
    QTest::newRow("not the folders of the program file") << u"infocom"_s << QStringList();
    QTest::newRow("file name of a Unix path") << u"usr"_s << QStringList();
    // The name, the path and the file are matched one by one, never joined, so no word can span
    // "Doom" and "Shooters".
    QTest::newRow("a word may not run from one field into the next")
        << u"doomshooters"_s << QStringList();
    // The apostrophe is kept in the folded word, so "abe's" matches as one word.
    QTest::newRow("punctuation belongs to the word")
        << u"abe's"_s << QStringList{u"Abe's Oddysee"_s};
}

void TestGameSearch::matchingAndRanking()
{
    QFETCH(QString, text);
    QFETCH(QStringList, results);
    const auto root = catalogue();
    GameSearchIndex index;
    index.build(*root);
    // 15 is the number of games in catalogue(). Categories, including the empty one, do not count.
    QCOMPARE(index.size(), 15);
    QCOMPARE(describe(index, index.search(text)), results);
}

void TestGameSearch::typingOnGivesWhatAFreshSearchGives_data()
{
    QTest::addColumn<QStringList>("typed"); // one search after the other
    QTest::newRow("letter by letter") << QStringList{u"q"_s, u"qu"_s, u"qua"_s, u"quak"_s};
    QTest::newRow("a second word") << QStringList{u"doom"_s, u"doom "_s, u"doom f"_s};
    QTest::newRow("backspace") << QStringList{u"quake"_s, u"quak"_s, u"qu"_s};
    QTest::newRow("replaced") << QStringList{u"doom"_s, u"zork"_s};
    QTest::newRow("cleared and typed again") << QStringList{u"doom"_s, QString(), u"d"_s};
    QTest::newRow("word extended after a blank") << QStringList{u"sh"_s, u"sh her"_s, u"sh here"_s};
}

void TestGameSearch::typingOnGivesWhatAFreshSearchGives()
{
    // The same index answers every search in turn, while each text also gets a newly built index.
    // Any state the index carries from one search to the next must leave the hits unchanged.
    QFETCH(QStringList, typed);
    const auto root = catalogue();
    GameSearchIndex typing;
    typing.build(*root);
    for (const QString &text : typed) {
        GameSearchIndex fresh;
        fresh.build(*root);
        QCOMPARE(describe(typing, typing.search(text)), describe(fresh, fresh.search(text)));
    }
}

// Expected order: "Crimson" first, then "... Edition", then "... Edition 10" twice, then "...
// Edition 2". Digits compare as characters, so "1" comes before "2". The two "10" names differ
// only in case and keep their catalogue order: first.exe, then second.exe.
void TestGameSearch::longNamesAreSortedInFull()
{
    // Names that agree in their first 24 characters and more, one of them twice; the
    // sort must read them to the end, and keep the catalogue's order for equal ones.
    TRootList root(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    addGame(root, u"Crimson Frontier Deluxe Edition 2"_s, u"b.exe"_s);
    addGame(root, u"Crimson Frontier Deluxe Edition 10"_s, u"first.exe"_s);
    addGame(root, u"Crimson Frontier Deluxe Edition"_s, u"a.exe"_s);
    addGame(root, u"CRIMSON FRONTIER DELUXE EDITION 10"_s, u"second.exe"_s);
    addGame(root, u"Crimson"_s, u"c.exe"_s);
    GameSearchIndex index;
    index.build(root);
    QStringList order;
    for (const GameSearchIndex::Hit &hit : index.search(u"crimson"_s)) {
        const TGame *game = index.game(hit.game).game;
        order << game->Name + u" ("_s + game->FileName + u')';
    }
    QCOMPARE(order, QStringList({u"Crimson (c.exe)"_s, u"Crimson Frontier Deluxe Edition (a.exe)"_s,
                                 u"Crimson Frontier Deluxe Edition 10 (first.exe)"_s,
                                 u"CRIMSON FRONTIER DELUXE EDITION 10 (second.exe)"_s,
                                 u"Crimson Frontier Deluxe Edition 2 (b.exe)"_s}));
}

void TestGameSearch::gamesKnowTheirListAndDepth()
{
    const auto root = catalogue();
    GameSearchIndex index;
    index.build(*root);
    // The lambda takes the first hit of a search whose name ranks the wanted game first. The
    // returned reference points into the index, which outlives every use of it here.
    const auto find = [&](const QString &name) -> const GameSearchIndex::Game & {
        const auto hits = index.search(name);
        return index.game(hits.front().game);
    };

    const GameSearchIndex::Game &zork = find(u"zork"_s);
    // A game of the root belongs to the root list itself, has depth 0 and an empty category path.
    QCOMPARE(zork.list, root.get());
    QCOMPARE(index.depth(zork), 0);
    QCOMPARE(index.categoryPath(zork), QString());

    const GameSearchIndex::Game &quake = find(u"quake"_s);
    QCOMPARE(quake.list->Name, u"Shooters"_s);
    QCOMPARE(quake.game->Name, u"Quake"_s);
    // Depth counts the categories between the root and the game: Shooters gives 1, Shooters ›
    // Classics gives 2.
    QCOMPARE(index.depth(quake), 1);

    const GameSearchIndex::Game &heretic = find(u"heretic"_s);
    QCOMPARE(heretic.list->Name, u"Classics"_s);
    QCOMPARE(index.depth(heretic), 2);
    // The path starts below the root, so "RootList" never appears in it.
    QCOMPARE(index.categoryPath(heretic), u"Shooters › Classics"_s);
}

void TestGameSearch::rebuildFollowsTheCatalogue()
{
    auto root = catalogue();
    GameSearchIndex index;
    index.build(*root);
    // Myst is not in the catalogue yet, so this search finds nothing.
    QCOMPARE(describe(index, index.search(u"myst"_s)), QStringList());

    addGame(*root, u"Myst"_s, u"myst.exe"_s);
    // Until build is called again, the index does not see games added to the catalogue. Rebuilding
    // is what makes Myst searchable.
    index.build(*root);
    QCOMPARE(describe(index, index.search(u"myst"_s)), QStringList{u"Myst"_s});

    // After clear the index holds no games, and a search for a word that matched before finds
    // nothing.
    index.clear();
    QVERIFY(index.isEmpty());
    QCOMPARE(describe(index, index.search(u"myst"_s)), QStringList());
}

// The project's test macro supplies main for this QtTest class. The moc include that follows
// provides the Q_OBJECT code defined in this .cpp file.
KELVARO_TEST_MAIN(TestGameSearch)
#include "tst_gamesearch.moc"

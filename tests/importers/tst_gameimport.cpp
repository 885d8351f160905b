// Finding what the catalogue already holds, showing a game that two sources name once,
// and the import into list files with one all-or-nothing save.
#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "importers/GameImport.h"
#include "importers/InstalledGameFixtures.h"
#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include "importers/InstalledGamesScan.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using InstalledGameFixtures::desktopEntry;
using InstalledGameFixtures::steamManifest;

namespace {

// Builds a found game with only the fields these tests need; the icon location is the program file
// itself with index 0, so "/g/doom" gives "/g/doom,0", and the game path and origin stay empty.
InstalledGame game(GameSource source, const QString &name, const QString &file,
                   const QString &params = {})
{
    InstalledGame g;
    g.source = source;
    g.name = name;
    g.fileName = file;
    g.gameParams = params;
    g.iconLocation = file + u",0"_s;
    return g;
}

// The catalogue as the reader finds it on disk now.
QString onDisk(const QString &programDir)
{
    // A fresh root list read straight from the files, apart from the host's tree, so a check sees
    // what was saved and not what sits in memory; describe() prints games by name and categories
    // as "Name[children]".
    TRootList root(u"RootList"_s, QString(), programDir + u"Kelvaro.ini"_s);
    ReadListFile(root, 0, programDir);
    return describe(root);
}

void readInto(FakeCatalogueHost &host)
{
    // The tree is emptied before the read, so afterwards the host holds exactly what the files on
    // disk give.
    host.root.Clear();
    ReadListFile(host.root, 0, host.dir);
}

} // namespace

class TestGameImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inCatalogue_data();
    void inCatalogue();
    void gameOfTwoSourcesShownOnce();
    void categoryPerSource();
    void intoOneCategory();
    void failedSaveChangesNoFile();
    void importForScripts();
    void scanOffTheWindowThread();
};

void TestGameImport::inCatalogue_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("held");

    QTest::newRow("same program and parameters") << u"/usr/games/doom"_s << u"-warp 1"_s << true;
    // A path with "../" in it and parameters with spaces around them still name the same game, so
    // the comparison goes by the tidied path and the trimmed parameters.
    QTest::newRow("same program written otherwise")
        << u"/usr/games/../games/doom"_s << u" -warp 1 "_s << true;
    QTest::newRow("other parameters") << u"/usr/games/doom"_s << u"-warp 2"_s << false;
    // The found game carries the address as its file, while the catalogue keeps it as the steam
    // program's parameters; the two still match.
    QTest::newRow("address the catalogue starts through steam")
        << u"steam://rungameid/70"_s << QString() << true;
    QTest::newRow("same address") << u"lutris:rungameid/3"_s << QString() << true;
    QTest::newRow("other address") << u"steam://rungameid/71"_s << QString() << false;
}

void TestGameImport::inCatalogue()
{
    QFETCH(QString, file);
    QFETCH(QString, params);
    QFETCH(bool, held);
    // The root list names a file that is never written: the catalogue lives only in memory here.
    TRootList root(u"RootList"_s, QString(), u"/x/Kelvaro.ini"_s);
    root.Add(std::make_unique<TGame>(u"Doom"_s, u"/usr/games/doom"_s, QString(), u"-warp 1"_s,
                                     QString()));
    auto category = std::make_unique<TGameList>(u"Shooters"_s, QString(), u"s.ini"_s);
    category->Add(std::make_unique<TGame>(u"Half-Life"_s, u"/usr/bin/steam"_s, QString(),
                                          u"steam://rungameid/70"_s, QString()));
    category->Add(std::make_unique<TGame>(u"Quake"_s, u"lutris:rungameid/3"_s, QString(), QString(),
                                          QString()));
    root.Add(std::move(category));
    // The name "x" matches no game, so only the program and the parameters decide; one index
    // covers the root list and the games nested in its category, and the source plays no part,
    // since the Lutris address matches under GameSource::Steam too.
    QCOMPARE(CatalogueIndex(root).contains(game(GameSource::Steam, u"x"_s, file, params)), held);
}

void TestGameImport::gameOfTwoSourcesShownOnce()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // The native Steam folder below the given home, where ScanPlaces::underHome looks for the
    // manifests.
    const QString steam = home + u"/.local/share/Steam/steamapps/"_s;
    QVERIFY(InstalledGameFixtures::writeFile(steam + u"appmanifest_70.acf"_s,
                                             steamManifest(u"70"_s, u"Half-Life"_s, u"HL"_s)));
    const QString apps = home + u"/.local/share/applications/"_s;
    // The entry Steam writes for the game, and a game of no store.
    QVERIFY(InstalledGameFixtures::writeFile(
        apps + u"Half-Life.desktop"_s,
        desktopEntry(u"Half-Life"_s, u"/usr/bin/steam steam://rungameid/70"_s, u"Game;"_s)));
    QVERIFY(InstalledGameFixtures::writeFile(
        apps + u"tetris.desktop"_s, desktopEntry(u"Tetris"_s, u"/usr/games/tetris"_s, u"Game;"_s)));

    // Desktop entries are asked for first, yet Steam's scan comes back first. The Half-Life entry
    // runs the same address that Steam gives, so it is dropped from the desktop entries and only
    // Tetris is left there.
    const QList<SourceScan> scans =
        ScanSources({GameSource::DesktopEntries, GameSource::Steam}, ScanPlaces::underHome(home));
    QCOMPARE(scans.size(), 2);
    QCOMPARE(scans[0].source, GameSource::Steam);
    QCOMPARE(scans[0].games.size(), 1);
    QCOMPARE(scans[0].games[0].fileName, u"steam://rungameid/70"_s);
    QCOMPARE(scans[1].source, GameSource::DesktopEntries);
    QCOMPARE(scans[1].games.size(), 1);
    QCOMPARE(scans[1].games[0].name, u"Tetris"_s);
}

void TestGameImport::categoryPerSource()
{
    QTemporaryDir dir;
    // A host whose list files live in the temporary folder; its fake prompter records messages
    // instead of showing them.
    FakeCatalogueHost host(dir.path());
    // A game the catalogue holds, a category "lutris" to reuse, and a file "Steam.ini"
    // that is no list of the catalogue.
    QVERIFY(writeListFile(host.dir + u"Kelvaro.ini"_s,
                          gameSection(u"Portal"_s, u"steam://rungameid/400"_s) +
                              categorySection(u"lutris"_s, u"mylutris.ini"_s)));
    QVERIFY(writeListFile(host.dir + u"mylutris.ini"_s, gameSection(u"Doom"_s, u"/g/doom"_s)));
    QVERIFY(writeFile(host.dir + u"Steam.ini"_s, "someone else's"));
    // Before the import, the root holds Portal at index 0 and the category "lutris" at index 1,
    // which holds Doom.
    readInto(host);

    const QList<InstalledGame> games{
        game(GameSource::Steam, u"Half-Life"_s, u"steam://rungameid/70"_s),
        game(GameSource::Steam, u"Portal"_s, u"steam://rungameid/400"_s),
        game(GameSource::Lutris, u"Doom"_s, u"lutris:rungameid/3"_s),
        game(GameSource::Wine, u"Foo"_s, u"/p/drive_c/foo.exe"_s, u"-window"_s),
    };
    const QString before = describe(host.root);
    // An empty target files each source's games under a category named after the source, reusing a
    // category of that name; here "Lutris" finds "lutris".
    ImportOutcome outcome = ImportGames(host, games, {});
    QVERIFY2(outcome.saved, qPrintable(outcome.error));
    // Portal's address is already in the root list, so Steam adds only Half-Life.
    QCOMPARE(outcome.added.value(GameSource::Steam), 1);
    QCOMPARE(outcome.added.value(GameSource::Lutris), 1);
    QCOMPARE(outcome.added.value(GameSource::Wine), 1);
    // The path of the first category the import filled: {2} is the new Steam category, which comes
    // after Portal and "lutris" and belongs to the first source in the list.
    QCOMPARE(outcome.firstCategory, QList<int>{2});
    QCOMPARE(describe(host.root), before); // the catalogue in memory waits for the re-read
    // The found Doom has another program than the catalogue's "/g/doom", so it is added, and
    // within the category it takes the name "Doom (2)".
    QCOMPARE(onDisk(host.dir), u"Portal, lutris[Doom, Doom (2)], Steam[Half-Life], Wine[Foo]"_s);
    QCOMPARE(readFile(host.dir + u"Steam.ini"_s), QByteArray("someone else's"));
    // "Steam.ini" is no list of the catalogue, so it is left as it is, and the new category's list
    // takes the next free name, "Steam 2.ini".
    QVERIFY(QFileInfo::exists(host.dir + u"Steam 2.ini"_s));
    QVERIFY(QFileInfo::exists(host.dir + u"Wine.ini"_s));

    // Importing again adds only what is new; the files stay as they are.
    readInto(host);
    // The root file's bytes, kept to show that an import that adds nothing does not rewrite it.
    const QByteArray root = readFile(host.dir + u"Kelvaro.ini"_s);
    outcome = ImportGames(host, games, {});
    QVERIFY(outcome.saved);
    // After the re-read every game of the list is held, so nothing is added for any source.
    QCOMPARE(outcome.total(), 0);
    QCOMPARE(readFile(host.dir + u"Kelvaro.ini"_s), root);
    // One new Steam game goes into the Steam category that already exists, and no second Steam
    // category is made.
    outcome = ImportGames(
        host, games + QList{game(GameSource::Steam, u"HL2"_s, u"steam://rungameid/220"_s)}, {});
    QCOMPARE(outcome.total(), 1);
    QCOMPARE(onDisk(host.dir),
             u"Portal, lutris[Doom, Doom (2)], Steam[Half-Life, HL2], Wine[Foo]"_s);
}

void TestGameImport::intoOneCategory()
{
    QTemporaryDir dir;
    FakeCatalogueHost host(dir.path());
    // A nonzero AutoSort value makes the import sort the category it fills, as the expected order
    // shows.
    host.autoSortValue = 1;
    QVERIFY(writeListFile(host.dir + u"Kelvaro.ini"_s,
                          gameSection(u"Zork"_s, u"/g/zork"_s) +
                              categorySection(u"Mine"_s, u"sub/mine.ini"_s)));
    QVERIFY(writeListFile(host.dir + u"sub/mine.ini"_s, gameSection(u"Quake"_s, u"/g/quake"_s)));
    readInto(host);
    ImportTarget target;
    target.mode = ImportTarget::Mode::OneCategory;
    // Index 1 of the root is the category "Mine", whose list lies in a subfolder.
    target.parent = {1};
    const ImportOutcome outcome =
        ImportGames(host,
                    {game(GameSource::Steam, u"Quake"_s, u"steam://rungameid/2310"_s),
                     game(GameSource::Lutris, u"Abuse"_s, u"lutris:rungameid/1"_s)},
                    target);
    QVERIFY(outcome.saved);
    // Abuse sorts before Quake, and the Steam Quake differs from "/g/quake" by program, so it is
    // added as "Quake (2)" and sorted after it.
    QCOMPARE(outcome.firstCategory, QList<int>{1});
    // Sorted, as AutoSort asks.
    QCOMPARE(onDisk(host.dir), u"Zork, Mine[Abuse, Quake, Quake (2)]"_s);

    // Index 0 is Zork, a game, so the import refuses the target, saves nothing and gives a reason.
    target.parent = {0}; // a game, not a category
    const ImportOutcome wrong =
        ImportGames(host, {game(GameSource::Steam, u"X"_s, u"steam://rungameid/1"_s)}, target);
    QVERIFY(!wrong.saved);
    QVERIFY(!wrong.error.isEmpty());
}

void TestGameImport::failedSaveChangesNoFile()
{
    QTemporaryDir dir;
    FakeCatalogueHost host(dir.path());
    QVERIFY(writeListFile(host.dir + u"Kelvaro.ini"_s,
                          gameSection(u"Zork"_s, u"/g/zork"_s) +
                              categorySection(u"Steam"_s, u"steam.ini"_s)));
    QVERIFY(writeListFile(host.dir + u"steam.ini"_s,
                          gameSection(u"Portal"_s, u"steam://rungameid/400"_s)));
    readInto(host);
    const QByteArray root = readFile(host.dir + u"Kelvaro.ini"_s);
    const QByteArray steam = readFile(host.dir + u"steam.ini"_s);
    QList<InstalledGame> games;
    // 200 games in turn of Lutris (even i) and Steam (odd i), all with new addresses, so both the
    // Steam list and a new Lutris list would have to grow.
    for (int i = 0; i < 200; ++i)
        games.append(game(i % 2 ? GameSource::Steam : GameSource::Lutris, u"Game %1"_s.arg(i),
                          u"steam://rungameid/%1"_s.arg(1000 + i)));
    ImportOutcome outcome;
    {
        // The longer lists no longer fit on the disk.
        FileSizeLimit limit(steam.size() + 100);
        // Where no limit can be set on the size of a written file, the test cannot bring about the
        // failed write and is skipped.
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        // The import runs inside the block, so the limit is lifted again before the files are read
        // back.
        outcome = ImportGames(host, games, {});
    }
    QVERIFY(!outcome.saved);
    QVERIFY2(outcome.error.startsWith(u"Unable to write to"_s), qPrintable(outcome.error));
    // A failed save reports no game as added for any source.
    QCOMPARE(outcome.total(), 0);
    QCOMPARE(readFile(host.dir + u"Kelvaro.ini"_s), root);
    QCOMPARE(readFile(host.dir + u"steam.ini"_s), steam);
    QVERIFY(!QFileInfo::exists(host.dir + u"Lutris.ini"_s));
    // Only Kelvaro.ini and steam.ini remain, so no half-written or temporary file is left behind
    // by the failed save.
    QCOMPARE(QDir(host.dir).entryList(QDir::Files).size(), 2); // no temporary left
}

void TestGameImport::importForScripts()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    // The counts follow HomeCounts' order: 5 Steam, 3 Lutris, 2 Heroic, 4 desktop entries and 1
    // Wine game.
    QVERIFY(InstalledGameFixtures::writeHome(home, {5, 3, 2, 4, 1}));
    FakeCatalogueHost host(dir.filePath(u"kelvaro"_s));
    // No list file is written first, so the import starts from an empty catalogue in a folder that
    // exists.
    QDir().mkpath(host.dir);
    QStringList lines;
    const QList<GameSource> sources{GameSource::Steam, GameSource::Lutris, GameSource::Heroic,
                                    GameSource::DesktopEntries, GameSource::Wine};
    // One line per source, in the order of the sources asked for, gives how many games were found
    // and how many were added.
    ImportOutcome outcome = ImportInstalledGames(host, sources, ScanPlaces::underHome(home), lines);
    QVERIFY(outcome.saved);
    QCOMPARE(lines,
             QStringList({u"Steam: 5 found, 5 added"_s, u"Lutris: 3 found, 3 added"_s,
                          u"Heroic: 2 found, 2 added"_s, u"Desktop Entries: 4 found, 4 added"_s,
                          u"Wine: 1 found, 1 added"_s}));
    // The re-read lets the second import see what the first one saved, so Steam's five games are
    // found again but none is added.
    readInto(host);
    lines.clear();
    outcome = ImportInstalledGames(host, {GameSource::Steam}, ScanPlaces::underHome(home), lines);
    QCOMPARE(lines, QStringList({u"Steam: 5 found, 0 added"_s}));
    // The categories are made in the order the scan reports the sources, stores first and desktop
    // entries last, not in the order of the sources asked for.
    QCOMPARE(
        onDisk(host.dir),
        u"Steam[Steam Game 0, Steam Game 1, Steam Game 2, Steam Game 3, Steam Game 4], "
        u"Lutris[Lutris Game 0, Lutris Game 1, Lutris Game 2], Heroic[Epic Game 0, GOG Game 1], "
        u"Wine[Game 0], Desktop Entries[Desktop Game 0, Desktop Game 1, Desktop Game 2, "
        u"Desktop Game 3]"_s);
}

void TestGameImport::scanOffTheWindowThread()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    QVERIFY(InstalledGameFixtures::writeHome(home, {3, 2, 2, 2, 1}));
    const QList<GameSource> sources{GameSource::DesktopEntries, GameSource::Wine, GameSource::Steam,
                                    GameSource::Lutris, GameSource::Heroic};
    {
        // The scan reads the sources on its own thread; the object itself belongs to the test's
        // thread.
        InstalledGamesScan scan(ScanPlaces::underHome(home), sources);
        QList<std::pair<GameSource, int>> read;
        QList<int> progress;
        QThread *const window = QThread::currentThread();
        // With the test object as the receiver, the lambda runs on that object's thread, which is
        // checked against the thread that made the scan.
        connect(&scan, &InstalledGamesScan::sourceRead, this,
                [&](const SourceScan &result, int done, int total) {
                    QCOMPARE(QThread::currentThread(), window);
                    read.append({result.source, int(result.games.size())});
                    // Progress as a percentage: with five sources the first report gives 1 * 100 /
                    // 5 = 20 and the last gives 100.
                    progress.append(done * 100 / total);
                });
        QSignalSpy finished(&scan, &InstalledGamesScan::finished);
        scan.start();
        QVERIFY(scan.isRunning());
        // Waits up to 60 seconds; the first argument of finished is false when the scan ran to its
        // end and true after cancel().
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!scan.isRunning());
        // The stores first, the desktop entries last.
        QCOMPARE(read, (QList<std::pair<GameSource, int>>{{GameSource::Steam, 3},
                                                          {GameSource::Lutris, 2},
                                                          {GameSource::Heroic, 2},
                                                          {GameSource::Wine, 1},
                                                          {GameSource::DesktopEntries, 2}}));
        // The order is fixed by the scan, whatever order the sources were asked in.
        QCOMPARE(progress, (QList<int>{20, 40, 60, 80, 100}));
    }
    {
        // Cancelled at once: it ends, says so, and reports no source after that.
        InstalledGamesScan scan(ScanPlaces::underHome(home), sources);
        // The spies count signals without a receiver, so no source reported after the cancel can
        // go unseen.
        QSignalSpy read(&scan, &InstalledGamesScan::sourceRead);
        QSignalSpy finished(&scan, &InstalledGamesScan::finished);
        scan.start();
        // Cancelled right after start, before any source is reported.
        scan.cancel();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(read.size(), 0);
    }
    {
        // Destroyed while it runs: the thread is waited for, nothing is delivered.
        auto scan = std::make_unique<InstalledGamesScan>(ScanPlaces::underHome(home), sources);
        scan->start();
        // Destroys the scan while its thread may still be reading.
        scan.reset();
        // Gives any queued signal of the destroyed scan a chance to be delivered before the test
        // ends.
        QTest::qWait(50);
    }
}

KELVARO_TEST_MAIN(TestGameImport)
#include "tst_gameimport.moc"

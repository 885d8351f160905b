// The readers of the installed games of Steam, Lutris, Heroic, desktop entries and Wine
// prefixes, on home folders that the tests build.
#include "importers/InstalledGameFixtures.h"
#include "importers/KeyValues.h"
#include "importers/SourceReaders.h"
#include "support/ShortcutFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace InstalledGameFixtures;

namespace {

// "name | file | parameters" of each game, sorted: what a source gave, in one text.
QStringList found(const SourceScan &scan)
{
    // Sorting makes the list independent of the order the reader found the games in; empty
    // parameters leave the line ending in " | ".
    QStringList result;
    for (const InstalledGame &game : scan.games)
        result.append(game.name + u" | "_s + game.fileName + u" | "_s + game.gameParams);
    result.sort();
    return result;
}

// The pointer points into scan.games and is valid only while that scan lives; null when no game
// has that name.
const InstalledGame *gameNamed(const SourceScan &scan, const QString &name)
{
    for (const InstalledGame &game : scan.games) {
        if (game.name == name)
            return &game;
    }
    return nullptr;
}

} // namespace

class TestImportSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyValues_data();
    void keyValues();
    void steamLibrariesAndApps();
    void steamManifests_data();
    void steamManifests();
    void lutrisInstalledRows();
    void lutrisLockedDatabase();
    void heroicStores();
    void desktopEntries();
    void wineStartMenus();
    void badInput_data();
    void badInput();
};

void TestImportSources::keyValues_data()
{
    QTest::addColumn<QByteArray>("text");
    // The dump shows each pair as "key=value " and each block as "key{...}", with children in
    // their order.
    QTest::addColumn<QString>("dump"); // key=value, blocks as key{...}
    QTest::addColumn<bool>("error");

    QTest::newRow("manifest") << QByteArray("\"AppState\"\n{\n\t\"appid\"\t\"70\"\n\t\"name\" "
                                            "\"Half-Life\"\n}\n")
                              << u"AppState{appid=70 name=Half-Life }"_s << false;
    // Escaped quotes, backslashes and newlines are decoded, an unknown escape such as \q keeps its
    // backslash, comments are skipped, bare words count as strings, and a condition like [$WIN32]
    // adds nothing.
    QTest::newRow("escapes, comments, bare words, conditions")
        << QByteArray("// comment\nroot { \"a\\\"b\" \"c\\\\d\\ne\" bare word [$WIN32] "
                      "\"x\" \"\\q\" }")
        << u"root{a\"b=c\\d\ne bare=word x=\\q }"_s << false;
    // Empty text is no error and gives no entries.
    QTest::newRow("nothing") << QByteArray() << QString() << false;
    QTest::newRow("ends inside a string") << QByteArray("\"a\" \"b") << QString() << true;
    QTest::newRow("ends inside a block") << QByteArray("a { b c") << QString() << true;
    QTest::newRow("closing brace alone") << QByteArray("a b }") << QString() << true;
    QTest::newRow("key without value") << QByteArray("a { b }") << QString() << true;
    QTest::newRow("block without key") << QByteArray("{ }") << QString() << true;
    QTest::newRow("nested too deep")
        << (QByteArray("a ") + QByteArray("k { ").repeated(MaxKeyValuesDepth + 1)) << QString()
        << true;
}

void TestImportSources::keyValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, dump);
    QFETCH(bool, error);
    const KeyValuesDocument document = ParseKeyValues(text);
    // A document is valid exactly when its error text is empty.
    QCOMPARE(!document.error.isEmpty(), error);
    // Held in a std::function so the lambda can call itself for nested blocks.
    std::function<QString(const KeyValue &)> print = [&](const KeyValue &kv) {
        if (!kv.block)
            return kv.key + u'=' + kv.value + u' ';
        QString out = kv.key + u'{';
        for (const KeyValue &child : kv.children)
            out += print(child);
        return out + u'}';
    };
    QString out;
    for (const KeyValue &child : document.root.children)
        out += print(child);
    QCOMPARE(out, dump);
}

void TestImportSources::steamLibrariesAndApps()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString native = home + u"/.local/share/Steam"_s;
    const QString second = home + u"/Games/SteamLibrary"_s;
    const QString flatpak = home + u"/.var/app/com.valvesoftware.Steam/.local/share/Steam"_s;
    const QString flatpakLibrary = home + u"/Flatpak Library"_s;
    QVERIFY(writeFile(native + u"/steamapps/libraryfolders.vdf"_s,
                      steamLibraryFolders({native, second})));
    QVERIFY(writeFile(native + u"/steamapps/appmanifest_70.acf"_s,
                      steamManifest(u"70"_s, u"Half-Life"_s, u"Half-Life"_s)));
    // StateFlags 6 holds the 4 of "fully installed", so Half-Life 2 is found.
    QVERIFY(writeFile(second + u"/steamapps/appmanifest_220.acf"_s,
                      steamManifest(u"220"_s, u"Half-Life 2"_s, u"Half-Life 2"_s, 6)));
    // Tools, and an app still downloading.
    QVERIFY(writeFile(second + u"/steamapps/appmanifest_1493710.acf"_s,
                      steamManifest(u"1493710"_s, u"Proton Experimental"_s, u"Proton - Exp"_s)));
    // The Proton builds and the runtime are tools, and none of them is expected among the games
    // found.
    QVERIFY(writeFile(second + u"/steamapps/appmanifest_2805730.acf"_s,
                      steamManifest(u"2805730"_s, u"Proton 9.0"_s, u"Proton 9.0"_s)));
    QVERIFY(writeFile(native + u"/steamapps/appmanifest_1628350.acf"_s,
                      steamManifest(u"1628350"_s, u"Steam Linux Runtime 3.0 (sniper)"_s,
                                    u"SteamLinuxRuntime_sniper"_s)));
    // 1026 is 1024 + 2 and does not hold the 4, so Portal is not found.
    QVERIFY(writeFile(native + u"/steamapps/appmanifest_400.acf"_s,
                      steamManifest(u"400"_s, u"Portal"_s, u"Portal"_s, 1026)));
    // The Flatpak's list in the older layout.
    QVERIFY(writeFile(flatpak + u"/steamapps/libraryfolders.vdf"_s,
                      steamLibraryFoldersOld({flatpakLibrary})));
    QVERIFY(writeFile(flatpakLibrary + u"/steamapps/appmanifest_620.acf"_s,
                      steamManifest(u"620"_s, u"Portal 2"_s, u"Portal 2"_s)));
    // ~/.steam/steam is a link to the native folder: read once.
    QDir().mkpath(home + u"/.steam"_s);
    // Steam is also reached through ~/.steam/steam; the results hold no game twice, so the link
    // and the native folder count as one.
    QVERIFY(QFile::link(native, home + u"/.steam/steam"_s));
    // The client's picture of the app.
    QVERIFY(writeFile(native + u"/appcache/librarycache/70_icon.jpg"_s, "jpg"));

    const SourceScan scan = ReadSteamGames(ScanPlaces::underHome(home));
    QCOMPARE(found(scan), QStringList({u"Half-Life 2 | steam://rungameid/220 | "_s,
                                       u"Half-Life | steam://rungameid/70 | "_s,
                                       u"Portal 2 | steam://rungameid/620 | "_s}));
    QVERIFY2(scan.problemLine().isEmpty(), qPrintable(scan.problemLine()));
    // With the client's cached picture present it becomes the icon; Portal 2 has none, so its
    // address with index 0 is used.
    QCOMPARE(gameNamed(scan, u"Half-Life"_s)->iconLocation,
             native + u"/appcache/librarycache/70_icon.jpg,0"_s);
    QCOMPARE(gameNamed(scan, u"Portal 2"_s)->iconLocation, u"steam://rungameid/620,0"_s);
    // Each game records the manifest it came from.
    QCOMPARE(gameNamed(scan, u"Half-Life 2"_s)->origin,
             second + u"/steamapps/appmanifest_220.acf"_s);

    // Only folders on disk count as libraries: not relative names, not Qt's ":/" resources.
    QCOMPARE(SteamLibraryFolders("\"libraryfolders\" { \"0\" \"relative/lib\" "
                                 "\"1\" \":/res\" \"2\" \"::\\\\Games\" "
                                 "\"3\" \"/mnt/games\" }"),
             QStringList({u"/mnt/games"_s}));
}

void TestImportSources::steamManifests_data()
{
    QTest::addColumn<QByteArray>("acf");
    // An empty name means the manifest gives no game, and "why" holds the reason it gives instead.
    QTest::addColumn<QString>("name"); // empty: no game
    QTest::addColumn<QString>("why");

    QTest::newRow("installed") << steamManifest(u"70"_s, u"Half-Life"_s, u"HL"_s) << u"Half-Life"_s
                               << QString();
    // The newline and the tab become spaces and the control character is dropped, while the
    // brackets and quotes stay: "Evil [Section] \"x\"".
    QTest::newRow("hostile name") << steamManifest(u"70"_s, u"Evil\n[Section]\t\"x\"\x01"_s,
                                                   u"HL"_s)
                                  << u"Evil [Section] \"x\""_s << QString();
    // The app id inside must be the one the file name gives, passed in as "70".
    QTest::newRow("another app's id") << steamManifest(u"71"_s, u"Half-Life"_s, u"HL"_s)
                                      << QString() << u"an app id that is not the file's"_s;
    QTest::newRow("install folder outside the library")
        << steamManifest(u"70"_s, u"Half-Life"_s, u"../../../etc"_s) << QString()
        << u"an install folder outside the library"_s;
    QTest::newRow("not installed")
        << steamManifest(u"70"_s, u"Half-Life"_s, u"HL"_s, 2) << QString() << u"not installed"_s;
    QTest::newRow("redistributables")
        << steamManifest(u"70"_s, u"Steamworks Common Redistributables"_s, u"x"_s) << QString()
        << u"a tool"_s;
    // The first 40 bytes end just after the key "Universe", so the parser finds a key without
    // value.
    QTest::newRow("truncated") << steamManifest(u"70"_s, u"Half-Life"_s, u"HL"_s).left(40)
                               << QString() << u"the key \"Universe\" has no value"_s;
    // Cutting the last three bytes removes the closing brace of the block.
    QTest::newRow("ends inside the block")
        << steamManifest(u"70"_s, u"Half-Life"_s, u"HL"_s).chopped(3) << QString()
        << u"the text ends inside a block"_s;
    // JSON starts with a brace that no key comes before.
    QTest::newRow("other format") << QByteArray("{\"appid\": 70}") << QString()
                                  << u"a block without key"_s;
}

void TestImportSources::steamManifests()
{
    QFETCH(QByteArray, acf);
    QFETCH(QString, name);
    QFETCH(QString, why);
    QString reason;
    // Only when no app comes back is the reason filled in and checked.
    const std::optional<SteamApp> app = SteamAppFromManifest(acf, u"70"_s, &reason);
    QCOMPARE(app.has_value(), !name.isEmpty());
    if (app)
        QCOMPARE(app->name, name);
    else
        QCOMPARE(reason, why);
}

void TestImportSources::lutrisInstalledRows()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // Doom's row is not installed; row 5 has a line break in its name, a slug that climbs out of
    // folders and a relative directory.
    QVERIFY(writeLutrisDatabase(home + u"/.local/share/lutris/pga.db"_s,
                                {{3, u"Quake"_s, u"quake"_s, home + u"/Games/quake"_s, true},
                                 {4, u"Doom"_s, u"doom"_s, home + u"/Games/doom"_s, false},
                                 {5, u"Name\nwith break"_s, u"../../x"_s, u"relative"_s, true}}));
    QVERIFY(writeFile(home + u"/.local/share/lutris/icons/quake.png"_s, "png"));
    // The Flatpak's database is read as well as the native one.
    QVERIFY(writeLutrisDatabase(home + u"/.var/app/net.lutris.Lutris/data/lutris/pga.db"_s,
                                {{9, u"Heretic"_s, u"heretic"_s, QString(), true}}));
    const QFileInfo before(home + u"/.local/share/lutris/pga.db"_s);

    const SourceScan scan = ReadLutrisGames(ScanPlaces::underHome(home));
    QCOMPARE(found(scan), QStringList({u"Heretic | lutris:rungameid/9 | "_s,
                                       u"Name with break | lutris:rungameid/5 | "_s,
                                       u"Quake | lutris:rungameid/3 | "_s}));
    QVERIFY2(scan.problemLine().isEmpty(), qPrintable(scan.problemLine()));
    const InstalledGame *quake = gameNamed(scan, u"Quake"_s);
    // The game path is the row's directory with a trailing slash.
    QCOMPARE(quake->gamePath, home + u"/Games/quake/"_s);
    QCOMPARE(quake->iconLocation, home + u"/.local/share/lutris/icons/quake.png,0"_s);
    // A relative directory gives no game path, though the game itself is kept.
    QCOMPARE(gameNamed(scan, u"Name with break"_s)->gamePath, QString());
    // Read-only: the database is as it was, and no journal is left beside it.
    QCOMPARE(QFileInfo(before.filePath()).lastModified(), before.lastModified());
    // The read leaves the database's time unchanged and no rollback journal beside it.
    QVERIFY(!QFileInfo::exists(before.filePath() + u"-journal"_s));
}

void TestImportSources::lutrisLockedDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u".local/share/lutris/pga.db"_s);
    QVERIFY(writeLutrisDatabase(path, {{3, u"Quake"_s, u"quake"_s, QString(), true}}));
    // A running Lutris in the middle of a write holds the database's exclusive lock.
    {
        // A second connection under its own name, standing in for Lutris holding the database
        // during a write.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The exclusive transaction and its pending change keep the lock until the rollback.
        QVERIFY(query.exec(u"BEGIN EXCLUSIVE"_s));
        QVERIFY(query.exec(u"UPDATE games SET name = 'Quake II'"_s));
        QElapsedTimer timer;
        timer.start();
        const SourceScan scan = ReadLutrisGames(ScanPlaces::underHome(dir.path()));
        // The reader must give up on the lock within five seconds instead of waiting for it.
        QVERIFY(timer.elapsed() < 5000); // no hang
        QVERIFY(scan.games.isEmpty());
        QVERIFY2(scan.problemLine().contains(u"locked"_s), qPrintable(scan.problemLine()));
        QVERIFY(query.exec(u"ROLLBACK"_s));
        // The connection is closed and its object goes out of scope before removeDatabase, which
        // expects no object still using it.
        db.close();
    }
    // Drops the named connection so no later test finds it registered.
    QSqlDatabase::removeDatabase(u"writer"_s);
}

void TestImportSources::heroicStores()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString native = home + u"/.config/heroic"_s;
    const QString flatpak = home + u"/.var/app/com.heroicgameslauncher.hgl/config/heroic"_s;
    // The Epic list is keyed by app name; the DLC entry is expected to be left out.
    QVERIFY(writeFile(native + u"/legendaryConfig/legendary/installed.json"_s,
                      R"({"Fortnite": {"app_name": "Fortnite", "title": "Fortnite",
                          "install_path": "/g/Fortnite", "is_dlc": false},
                          "DLC1": {"app_name": "DLC1", "title": "A DLC", "is_dlc": true}})"));
    // GOG's installed list gives ids and folders only: the titles come from the store cache, and
    // the game that is missing there takes the last part of its folder, "Untitled Game".
    QVERIFY(writeFile(native + u"/gog_store/installed.json"_s,
                      R"({"installed": [{"appName": "1207658924", "install_path": "/g/Witcher"},
                                        {"appName": "1", "install_path": "/g/Untitled Game"}]})"));
    QVERIFY(writeFile(native + u"/store_cache/gog_library.json"_s,
                      R"({"games": [{"app_name": "1207658924", "title": "The Witcher"}]})"));
    // Amazon's list lies below the Flatpak's config; the id's space becomes %20 in the address.
    QVERIFY(writeFile(flatpak + u"/nile_config/nile/installed.json"_s,
                      R"([{"id": "amzn1.adg.product.x y", "path": "/g/Amazon Game"}])"));
    // A sideloaded app counts only while it is marked installed.
    QVERIFY(writeFile(flatpak + u"/sideload_apps/library.json"_s,
                      R"({"games": [{"app_name": "side1", "title": "My Emulator",
                          "install": {"executable": "/usr/bin/emu"}, "is_installed": true},
                         {"app_name": "side2", "title": "Gone", "is_installed": false}]})"));

    const SourceScan scan = ReadHeroicGames(ScanPlaces::underHome(home));
    QCOMPARE(found(scan),
             QStringList({u"Amazon Game | heroic://launch/nile/amzn1.adg.product.x%20y | "_s,
                          u"Fortnite | heroic://launch/legendary/Fortnite | "_s,
                          u"My Emulator | heroic://launch/sideload/side1 | "_s,
                          u"The Witcher | heroic://launch/gog/1207658924 | "_s,
                          u"Untitled Game | heroic://launch/gog/1 | "_s}));
    QVERIFY2(scan.problemLine().isEmpty(), qPrintable(scan.problemLine()));
}

void TestImportSources::desktopEntries()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString user = home + u"/.local/share/applications"_s;
    const QString system = home + u"/usr/share"_s;
    const QString flatpak = home + u"/var/lib/flatpak"_s;
    QVERIFY(
        writeFile(user + u"/frozen-bubble.desktop"_s,
                  desktopEntry(u"Frozen Bubble"_s, u"/usr/games/frozen-bubble --fullscreen %f"_s,
                               u"Game;ArcadeGame;"_s,
                               u"Name[de]=Gefrorene Blase\nPath=/usr/share/games\nIcon=fb"_s)));
    QVERIFY(writeFile(user + u"/hidden.desktop"_s,
                      desktopEntry(u"Hidden"_s, u"/usr/games/x"_s, u"Game;"_s, u"Hidden=true"_s)));
    QVERIFY(
        writeFile(user + u"/nodisplay.desktop"_s, desktopEntry(u"No Display"_s, u"/usr/games/y"_s,
                                                               u"Game;"_s, u"NoDisplay=true"_s)));
    QVERIFY(writeFile(user + u"/editor.desktop"_s,
                      desktopEntry(u"Editor"_s, u"/usr/bin/editor"_s, u"Utility;"_s)));
    // An entry in a subfolder of the applications folder is found too.
    QVERIFY(writeFile(
        user + u"/steam/Half-Life.desktop"_s,
        desktopEntry(u"Half-Life"_s, u"/usr/bin/steam steam://rungameid/70"_s, u"Game;"_s)));
    // The user's entry of an id hides the system's.
    QVERIFY(writeFile(user + u"/tetris.desktop"_s, desktopEntry(u"Tetris"_s, u"/usr/games/tetris"_s,
                                                                u"Game;"_s, u"Hidden=true"_s)));
    // The user's hidden tetris.desktop has the same id as this one, so neither is offered.
    QVERIFY(writeFile(system + u"/applications/tetris.desktop"_s,
                      desktopEntry(u"Tetris"_s, u"/usr/games/tetris"_s, u"Game;"_s)));
    // A TryExec that names no program on disk keeps the entry out.
    QVERIFY(writeFile(system + u"/applications/supertux.desktop"_s,
                      desktopEntry(u"SuperTux"_s, u"/usr/games/supertux2"_s, u"Game;"_s,
                                   u"TryExec=/nonexistent/supertux2"_s)));
    QVERIFY(writeFile(flatpak + u"/exports/share/applications/org.example.Chess.desktop"_s,
                      desktopEntry(u"Chess"_s,
                                   u"/usr/bin/flatpak run --branch=stable org.example.Chess"_s,
                                   u"Game;BoardGame;"_s)));

    ScanPlaces places = ScanPlaces::underHome(home);
    // The system folders are moved into the temporary folder so the test reads no real system
    // entries.
    places.dataDirs = {system};
    places.systemFlatpaks = {flatpak};
    // The locale decides which translated name is used.
    places.locale = u"de_DE.UTF-8"_s;
    const SourceScan scan = ReadDesktopEntryGames(places);
    // The Exec line is split at its first word: the program becomes the file and the rest the
    // parameters.
    QCOMPARE(found(scan),
             QStringList({u"Chess | /usr/bin/flatpak | run --branch=stable org.example.Chess"_s,
                          u"Gefrorene Blase | /usr/games/frozen-bubble | --fullscreen"_s,
                          u"Half-Life | /usr/bin/steam | steam://rungameid/70"_s}));
    const InstalledGame *bubble = gameNamed(scan, u"Gefrorene Blase"_s);
    // The entry's Path with a trailing slash added.
    QCOMPARE(bubble->gamePath, u"/usr/share/games/"_s);
    // A theme icon is looked up through the entry itself.
    QCOMPARE(bubble->iconLocation, user + u"/frozen-bubble.desktop,0"_s);
    QVERIFY2(scan.problemLine().isEmpty(), qPrintable(scan.problemLine()));
}

void TestImportSources::wineStartMenus()
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString prefix = home + u"/.wine"_s;
    const QString other = home + u"/prefixes/gog"_s;
    const QString allUsers = u"ProgramData/Microsoft/Windows/Start Menu/Programs/"_s;
    const QString oneUser = u"users/alice/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/"_s;
    QVERIFY(makeWinePrefix(prefix));
    QVERIFY(makeWinePrefix(other));
    // Shortcuts both in the all-users Start Menu and in one user's, and in two prefixes.
    QVERIFY(writeWineShortcut(prefix, allUsers + u"Foo/Foo.lnk"_s, u"C:\\Games\\Foo\\foo.exe"_s,
                              u"-window"_s));
    // The uninstaller, though an .exe, and the shortcuts to a text file and to a web address are
    // expected to give no game.
    QVERIFY(writeWineShortcut(prefix, allUsers + u"Foo/Uninstall Foo.lnk"_s,
                              u"C:\\Games\\Foo\\unins000.exe"_s));
    QVERIFY(writeWineShortcut(prefix, allUsers + u"Foo/Foo Readme.lnk"_s,
                              u"C:\\Games\\Foo\\readme.txt"_s));
    QVERIFY(writeWineShortcut(prefix, allUsers + u"Foo/Foo Website.lnk"_s,
                              u"C:\\Games\\Foo\\Foo.url"_s));
    QVERIFY(writeWineShortcut(other, oneUser + u"Bar.lnk"_s, u"C:\\GOG Games\\Bar\\bar.exe"_s));

    ScanPlaces places = ScanPlaces::underHome(home);
    // A prefix beyond the home's own ~/.wine, as the user would add it.
    places.winePrefixes.append(other);
    const SourceScan scan = ReadWineGames(places);
    QCOMPARE(found(scan),
             QStringList({u"Bar | "_s + other + u"/drive_c/GOG Games/Bar/bar.exe | "_s,
                          u"Foo | "_s + prefix + u"/drive_c/Games/Foo/foo.exe | -window"_s}));
    QCOMPARE(gameNamed(scan, u"Foo"_s)->gamePath, prefix + u"/drive_c/Games/Foo/"_s);
    QVERIFY2(scan.problemLine().isEmpty(), qPrintable(scan.problemLine()));
}

// Each source with one good file and one damaged one: the good game is still found, the
// damaged file gives at most one line, and nothing hangs or crashes.
void TestImportSources::badInput_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("problem"); // the damage is reported

    // Both Steam rows share GameSource::Steam, so badInput tells them apart by the data tag's
    // first words.
    const struct
    {
        GameSource source;
        const char *name;
    } sources[] = {{GameSource::Steam, "steam library list"},
                   {GameSource::Steam, "steam manifest"},
                   {GameSource::Lutris, "lutris"},
                   {GameSource::Heroic, "heroic"},
                   {GameSource::DesktopEntries, "desktop"},
                   {GameSource::Wine, "wine"}};
    // Six files by eight kinds of damage give 48 rows.
    for (const auto &s : sources) {
        for (const char *damage : {"empty", "truncated", "other version", "huge", "pipe",
                                   "symlink loop", "hostile", "many"}) {
            const QString d = QString::fromUtf8(damage);
            const bool manifest = QByteArrayView(s.name) == "steam manifest";
            // By default, any damage but "hostile" and "many" is expected to be reported.
            bool problem = d != u"hostile" && d != u"many";
            // An install folder outside the library, and a manifest without app id.
            if (manifest || (s.source == GameSource::Wine && d == u"hostile"))
                problem = true;
            // What is no desktop entry is just no game.
            if (s.source == GameSource::DesktopEntries &&
                (d == u"empty" || d == u"truncated" || d == u"other version"))
                problem = false;
            // Tags such as "lutris, pipe" name the file and the damage.
            QTest::newRow(qPrintable(u"%1, %2"_s.arg(QString::fromUtf8(s.name), d)))
                << int(s.source) << d << problem;
        }
    }
}

void TestImportSources::badInput()
{
    QFETCH(int, source);
    QFETCH(QString, damage);
    QFETCH(bool, problem);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    QTemporaryDir dir;
    const QString home = dir.path();
    // One game of each source, so every row has a good game that must survive the damaged file.
    QVERIFY(writeHome(home, {1, 1, 1, 1, 1}));

    // The damaged file, and a good one to cut and a hostile one for each source.
    QString target;
    // The valid text to cut in half for "truncated", the hostile one for "hostile", and "many" for
    // the row that stresses size.
    QByteArray good;
    QByteArray hostile;
    QByteArray many;
    const QString native = home + u"/.local/share/Steam"_s;
    const QString evil = u"Evil\"\n[x]\x07\\"_s;
    switch (GameSource(source)) {
    case GameSource::Steam:
        // The library list replaces the home's own; its good version still names the native
        // folder, so the fixture's game stays found.
        if (tag.startsWith(u"steam library")) {
            target = native + u"/steamapps/libraryfolders.vdf"_s;
            good = steamLibraryFolders({native, home + u"/lib"_s});
            hostile = steamLibraryFolders({u"../../etc"_s, evil, u"/dev/zero"_s});
            for (int i = 0; i < 10000; ++i)
                many += "\"" + QByteArray::number(i) + "\" \"/nonexistent/" +
                        QByteArray::number(i) + "\"\n";
            many = "\"libraryfolders\" {\n" + many + "}\n";
        } else {
            // A new manifest beside the fixture's, so its damage cannot hide the fixture's game.
            target = native + u"/steamapps/appmanifest_80.acf"_s;
            good = steamManifest(u"80"_s, u"Half-Life 2"_s, u"HL2"_s);
            hostile = steamManifest(u"80"_s, evil, u"../../../"_s);
            // 10000 pairs of the same key, with no app id.
            many = "\"AppState\" {" + QByteArray("\"k\" \"v\" ").repeated(10000) + "}";
        }
        break;
    case GameSource::Lutris: {
        // The Flatpak's database is damaged, while the native one still gives the fixture's game.
        target = home + u"/.var/app/net.lutris.Lutris/data/lutris/pga.db"_s;
        const QString scratch = home + u"/scratch.db"_s;
        QList<LutrisRow> rows{{7, evil, u"../../../etc/passwd"_s, u"../../etc"_s, true}};
        // The databases are built in a scratch file and taken as bytes; the scratch file is
        // removed each time so the next one starts empty.
        QVERIFY(writeLutrisDatabase(scratch, rows));
        hostile = [&] {
            QFile f(scratch);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QFile::remove(scratch);
        rows.clear();
        // 10000 installed rows; the same bytes serve as the good file to cut and as the large one.
        for (int i = 0; i < 10000; ++i)
            rows.append({100 + i, u"Game %1"_s.arg(i), QString(), QString(), true});
        QVERIFY(writeLutrisDatabase(scratch, rows));
        good = [&] {
            QFile f(scratch);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        many = good;
        break;
    }
    case GameSource::Heroic:
        target = home + u"/.config/heroic/gog_store/installed.json"_s;
        good = R"({"installed": [{"appName": "1", "title": "A"}, {"appName": "2", "title": "B"}]})";
        hostile = R"({"installed": [{"appName": "../x\n\"y", "title": "Evil\"\n[x]\u0007"}]})";
        // 10000 entries, the last of them an empty object without app name.
        many = "{\"installed\": [" +
               QByteArray("{\"appName\": \"1\", \"title\": \"T\"},").repeated(10000) + "{}]}";
        break;
    case GameSource::DesktopEntries:
        // A new entry beside the fixture's own.
        target = home + u"/.local/share/applications/zz.desktop"_s;
        good = desktopEntry(u"Second"_s, u"/usr/games/second"_s, u"Game;"_s);
        hostile = desktopEntry(evil, u"/usr/games/a\\nb \"\x01\""_s, u"Game;"_s);
        many = desktopEntry(u"Many"_s, u"/usr/games/x"_s + u" a"_s.repeated(10000), u"Game;"_s);
        break;
    case GameSource::Wine:
        target =
            home + u"/.wine/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/zz.lnk"_s;
        {
            ShortcutFixtures::Shortcut s;
            // The good shortcut's target is a plain program on drive C.
            s.linkInfo = ShortcutFixtures::LinkInfo{u"C:\\Games\\zz\\zz.exe"_s, {}, {}, {}, true};
            good = ShortcutFixtures::shortcutFile(s);
            // The hostile target climbs out of drive_c and holds a quote and a control character.
            s.linkInfo->localBasePath = u"C:\\..\\..\\..\\etc\\e\"\x01.exe"_s;
            s.arguments = evil;
            hostile = ShortcutFixtures::shortcutFile(s);
            s.arguments = u"x"_s.repeated(10000);
            many = ShortcutFixtures::shortcutFile(s);
        }
        break;
    }

    // The folder must exist for the special files, and any earlier file at the target is removed
    // so the link and the FIFO can be made.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (damage == u"empty") {
        QVERIFY(writeFile(target, {}));
    } else if (damage == u"truncated") {
        QVERIFY(writeFile(target, good.left(good.size() / 2)));
    } else if (damage == u"other version") {
        // 4096 bytes of a fixed pattern that is no text of any of the formats.
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) % 251);
        QVERIFY(writeFile(target, garbage));
    } else if (damage == u"huge") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(200) * 1024 * 1024)); // sparse: no disk used
    } else if (damage == u"pipe") {
        // Opening a FIFO for reading waits until a writer opens it, and none ever does; the timer
        // below catches a reader that waits.
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (damage == u"symlink loop") {
        // A link to itself, which can never be opened.
        QVERIFY(QFile::link(target, target));
    } else if (damage == u"hostile") {
        QVERIFY(writeFile(target, hostile));
    } else {
        QVERIFY(writeFile(target, many));
    }

    QElapsedTimer timer;
    timer.start();
    // Reads only the source of this row.
    const SourceScan scan = ReadSourceGames(GameSource(source), ScanPlaces::underHome(home));
    QVERIFY2(timer.elapsed() < 20000, "no hang");
    // The good game of the fixture home is there in any case.
    const QStringList names = found(scan);
    // Each fixture game's name ends in " 0", such as "Steam Game 0", so the good game shows up as
    // " 0 |".
    QVERIFY2(std::any_of(names.cbegin(), names.cend(),
                         [](const QString &n) { return n.contains(u" 0 |"_s); }),
             qPrintable(names.join(u'\n')));
    // The problem is reported, or not, just as the row expects, and always on a single line.
    QCOMPARE(!scan.problemLine().isEmpty(), problem);
    QVERIFY(!scan.problemLine().contains(u'\n'));
    for (const InstalledGame &game : scan.games) {
        // Every field of every game found must fit into a list file, and no game may come without
        // a name.
        QVERIFY(FitsListFile(game.name) && FitsListFile(game.fileName) &&
                FitsListFile(game.gamePath) && FitsListFile(game.gameParams) &&
                FitsListFile(game.iconLocation));
        QVERIFY(!game.name.isEmpty());
    }
}

KELVARO_TEST_MAIN(TestImportSources)
#include "tst_importsources.moc"

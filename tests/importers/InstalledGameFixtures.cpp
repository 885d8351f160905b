/*
 * Builds fake installed-game data under a home directory for the importer tests. This covers Steam
 * library lists and app manifests, a Lutris SQLite database, Heroic's Epic and GOG installed.json
 * files, desktop entries, and a Wine prefix with start-menu shortcuts. writeHome drives everything
 * else: it takes per-source counts from HomeCounts, and once any write fails it returns false and
 * skips the writes that follow. writeFile creates any missing parent directories, so every helper
 * can write at any depth. The text formats are assembled as byte strings, with values passed
 * through quoted for escaping.
 */
#include "InstalledGameFixtures.h"

#include "../support/ShortcutFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

namespace InstalledGameFixtures {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled
// again. Worked example: a\"b becomes "a\\\"b".
QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + bytes + '"';
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The write succeeds only if the file opened and every byte was written; a short write counts
    // as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray steamManifest(const QString &id, const QString &name, const QString &installDir,
                         int stateFlags)
{
    // The manifest is built in Steam's nested key-value text form, with each value escaped by
    // quoted.
    return "\"AppState\"\n{\n\t\"appid\"\t\t" + quoted(id) + "\n\t\"Universe\"\t\t\"1\"\n" +
           "\t\"name\"\t\t" + quoted(name) + "\n\t\"StateFlags\"\t\t\"" +
           QByteArray::number(stateFlags) + "\"\n\t\"installdir\"\t\t" + quoted(installDir) +
           "\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n";
}

QByteArray steamLibraryFolders(const QStringList &libraries)
{
    QByteArray text = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < libraries.size(); ++i) {
        text +=
            "\t\"" + QByteArray::number(i) + "\"\n\t{\n\t\t\"path\"\t\t" + quoted(libraries[i]) +
            "\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"0\"\n\t\t}\n\t}\n";
    }
    return text + "}\n";
}

QByteArray steamLibraryFoldersOld(const QStringList &libraries)
{
    QByteArray text = "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n";
    for (int i = 0; i < libraries.size(); ++i)
        text += "\t\"" + QByteArray::number(i + 1) + "\"\t\t" + quoted(libraries[i]) + "\n";
    return text + "}\n";
}

bool writeLutrisDatabase(const QString &path, const QList<LutrisRow> &rows)
{
    // The atomic counter gives each call its own connection name. QSqlDatabase registers
    // connections globally by name, and adding a connection under a name already in use replaces
    // the existing one.
    static std::atomic<int> counter{0};
    const QString name = s("fixture-lutris-%1").arg(counter.fetch_add(1));
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(s("CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, "
                              "installer_slug TEXT, parent_slug TEXT, platform TEXT, runner TEXT, "
                              "executable TEXT, directory TEXT, updated DATETIME, lastplayed "
                              "INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, "
                              "configpath TEXT, has_custom_banner INTEGER, has_custom_icon "
                              "INTEGER, playtime REAL, hidden INTEGER)"));
            ok = ok && db.transaction();
            // Every row gets the runner wine, and columns not listed here stay NULL.
            query.prepare(s("INSERT INTO games (id, name, slug, runner, directory, installed) "
                            "VALUES (?, ?, ?, 'wine', ?, ?)"));
            for (const LutrisRow &row : rows) {
                query.bindValue(0, row.id);
                query.bindValue(1, row.name);
                query.bindValue(2, row.slug);
                query.bindValue(3, row.directory);
                query.bindValue(4, row.installed ? 1 : 0);
                // The && chain short-circuits, so once a step has failed, the remaining rows are
                // not executed and ok stays false.
                ok = ok && query.exec();
            }
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QByteArray desktopEntry(const QString &name, const QString &exec, const QString &categories,
                        const QString &extraLines)
{
    QString text = s("[Desktop Entry]\nType=Application\nName=") + name + s("\nExec=") + exec +
                   s("\nCategories=") + categories + s("\n") + extraLines;
    // A newline is added so the file always ends with one, even when the extra lines lack a
    // trailing newline.
    if (!extraLines.isEmpty() && !extraLines.endsWith(u'\n'))
        text += u'\n';
    return text.toUtf8();
}

bool makeWinePrefix(const QString &prefix)
{
    QDir().mkpath(prefix + s("/drive_c"));
    QDir().mkpath(prefix + s("/dosdevices"));
    const QString link = prefix + s("/dosdevices/c:");
    // The c: link points at ../drive_c relative to dosdevices. An existing link is accepted, so
    // preparing the same prefix twice still succeeds.
    return QFileInfo(link).isSymLink() || QFile::link(s("../drive_c"), link);
}

bool writeWineShortcut(const QString &prefix, const QString &pathInDriveC, const QString &target,
                       const QString &arguments)
{
    // C:\Games\Foo\foo.exe: the program in the prefix, and a shortcut to it.
    QString relative = target.mid(3);
    // Worked example: C:\Games\Game0\game.exe loses its first three characters and becomes
    // Games/Game0/game.exe under drive_c.
    relative.replace(u'\\', u'/');
    if (!writeFile(prefix + s("/drive_c/") + relative, "MZ"))
        return false;
    const qsizetype slash = target.lastIndexOf(u'\\');
    ShortcutFixtures::Shortcut shortcut;
    shortcut.linkInfo = ShortcutFixtures::LinkInfo{target, {}, {}, {}, true};
    // The working directory is the target up to its last backslash. Worked example:
    // C:\Games\Game0\game.exe gives C:\Games\Game0.
    shortcut.workingDir = target.left(slash);
    // Without arguments, the shortcut's arguments are left unset rather than set to an empty
    // string.
    if (!arguments.isEmpty())
        shortcut.arguments = arguments;
    return writeFile(prefix + s("/drive_c/") + pathInDriveC,
                     ShortcutFixtures::shortcutFile(shortcut));
}

bool writeHome(const QString &home, const HomeCounts &counts)
{
    bool ok = true;
    // Steam: the native folder and two more libraries that its list names.
    const QString root = home + s("/.local/share/Steam");
    // App manifests are spread round-robin over these three libraries by index modulo 3.
    const QStringList libraries{root, home + s("/Games/SteamLibrary"),
                                home + s("/Disk2/SteamLibrary")};
    ok = ok && writeFile(root + s("/steamapps/libraryfolders.vdf"), steamLibraryFolders(libraries));
    for (int i = 0; i < counts.steam; ++i) {
        const QString id = QString::number(10000 + i);
        ok = ok && writeFile(libraries[i % 3] + s("/steamapps/appmanifest_") + id + s(".acf"),
                             steamManifest(id, s("Steam Game %1").arg(i), s("Game%1").arg(i)));
    }
    // With no Steam games, the steamapps folder is still created, so the library exists but is
    // empty.
    if (counts.steam == 0)
        QDir().mkpath(root + s("/steamapps"));

    QList<LutrisRow> rows;
    for (int i = 0; i < counts.lutris; ++i)
        rows.append({i + 1, s("Lutris Game %1").arg(i), s("lutris-game-%1").arg(i),
                     home + s("/Games/lutris-game-%1").arg(i), true});
    // The database file is only written when there is at least one Lutris row.
    if (counts.lutris > 0)
        ok = ok && writeLutrisDatabase(home + s("/.local/share/lutris/pga.db"), rows);

    QJsonObject epic;
    QJsonArray gog;
    for (int i = 0; i < counts.heroic; ++i) {
        // Even indices become Epic games, stored in an object keyed by app name; odd indices
        // become GOG games, stored in the array under "installed".
        if (i % 2 == 0) {
            const QString appName = s("EpicApp%1").arg(i);
            epic.insert(appName,
                        QJsonObject{{s("app_name"), appName},
                                    {s("title"), s("Epic Game %1").arg(i)},
                                    {s("install_path"), home + s("/Games/Heroic/E%1").arg(i)},
                                    {s("is_dlc"), false}});
        } else {
            gog.append(QJsonObject{{s("appName"), QString::number(1000000 + i)},
                                   {s("title"), s("GOG Game %1").arg(i)},
                                   {s("install_path"), home + s("/Games/Heroic/G%1").arg(i)},
                                   {s("platform"), s("windows")}});
        }
    }
    if (counts.heroic > 0) {
        const QString heroic = home + s("/.config/heroic");
        ok = ok && writeFile(heroic + s("/legendaryConfig/legendary/installed.json"),
                             QJsonDocument(epic).toJson());
        ok = ok && writeFile(heroic + s("/gog_store/installed.json"),
                             QJsonDocument(QJsonObject{{s("installed"), gog}}).toJson());
    }

    for (int i = 0; i < counts.desktop; ++i)
        ok = ok && writeFile(home + s("/.local/share/applications/game%1.desktop").arg(i),
                             desktopEntry(s("Desktop Game %1").arg(i),
                                          s("/usr/games/game%1 --fullscreen").arg(i),
                                          s("Game;ArcadeGame;"), s("Icon=game%1").arg(i)));

    // The Wine prefix is only created when at least one Wine game is requested.
    if (counts.wine > 0) {
        const QString prefix = home + s("/.wine");
        ok = ok && makeWinePrefix(prefix);
        for (int i = 0; i < counts.wine; ++i)
            ok =
                ok && writeWineShortcut(
                          prefix,
                          s("ProgramData/Microsoft/Windows/Start Menu/Programs/Game %1/Game %1.lnk")
                              .arg(i),
                          s("C:\\Games\\Game%1\\game.exe").arg(i));
    }
    return ok;
}

} // namespace InstalledGameFixtures

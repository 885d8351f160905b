// Lutris: the installed rows of the games table of its database, read-only.
#include "importers/SourceReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A name of its own for each connection: scans may run in several threads at once.
QString connectionName()
{
    // The counter is shared by every thread, and fetch_add returns its old value, so the first
    // name ends in "-0" and no two calls get the same one. This matters because Qt registers
    // connections by name for the whole process.
    static std::atomic<int> counter{0};
    return u"kelvaro-lutris-%1"_s.arg(counter.fetch_add(1));
}

// Returns the first candidate, in list order, that is a regular file; empty when none is.
QString firstFile(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// The rows of one database; a database that cannot be read sets `error`.
void readDatabase(const QString &path, const QString &lutrisDir, const ScanPlaces &places,
                  const CancelFlag *cancel, SourceScan &scan, QSet<QString> &seenIds)
{
    const QString name = connectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        // isValid() is false when the QSQLITE driver cannot be loaded.
        if (!db.isValid()) {
            scan.addProblem(path, u"Qt's SQLite driver is not installed"_s);
        } else {
            // Read-only, and never waiting long for a Lutris that is writing.
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=250"_s);
            db.setDatabaseName(path);
            if (!db.open()) {
                scan.addProblem(path, db.lastError().text());
            } else {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                // Only rows marked installed are read, in id order, so the games come out in the
                // same order each time.
                if (!query.exec(u"SELECT id, name, slug, directory FROM games WHERE installed = 1 "
                                u"ORDER BY id"_s)) {
                    scan.addProblem(path, query.lastError().text());
                } else {
                    while (query.next()) {
                        // A cancel keeps the rows already read; the caller decides whether to use
                        // them.
                        if (cancel && cancel->load(std::memory_order_relaxed))
                            break;
                        bool ok = false;
                        const qlonglong id = query.value(0).toLongLong(&ok);
                        const QString gameName = CleanGameName(query.value(1).toString());
                        // Rows whose id is not a number, is negative, or whose name cleans to
                        // nothing are skipped without a problem being noted.
                        if (!ok || id < 0 || gameName.isEmpty())
                            continue;
                        const QString key = QString::number(id);
                        // seenIds is shared by the databases of every folder, so when an id
                        // appears in two of them, only the first folder's row is kept.
                        if (seenIds.contains(key))
                            continue;
                        seenIds.insert(key);
                        const QString slug = query.value(2).toString();
                        const QString directory = query.value(3).toString();
                        InstalledGame game;
                        game.source = GameSource::Lutris;
                        game.name = gameName;
                        game.fileName = u"lutris:rungameid/"_s + key;
                        // cleanPath drops doubled and trailing slashes before one is added, so
                        // "/games/a//b/" becomes "/games/a/b/".
                        if (QDir::isAbsolutePath(directory) && FitsListFile(directory))
                            game.gamePath = QDir::cleanPath(directory) + u'/';
                        QString icon;
                        // A slug is a file name part only: "a-game", never "../x".
                        if (!slug.isEmpty() && !slug.contains(u'/') && !slug.startsWith(u'.') &&
                            FitsListFile(slug))
                            icon = firstFile({lutrisDir + u"/icons/"_s + slug + u".png"_s,
                                              places.dataHome +
                                                  u"/icons/hicolor/128x128/apps/lutris_"_s + slug +
                                                  u".png"_s});
                        // Without a picture, the address itself stands as the icon, as in
                        // "lutris:rungameid/3,0".
                        game.iconLocation = (icon.isEmpty() ? game.fileName : icon) + u",0"_s;
                        game.origin = path;
                        scan.games.append(game);
                    }
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// The folders are tried in order, and canonical paths make a folder reached twice, through a link
// or a repeated XDG path, be read only once.
SourceScan ReadLutrisGames(const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan;
    scan.source = GameSource::Lutris;
    const QStringList folders{
        places.dataHome + u"/lutris"_s,
        places.home + u"/.local/share/lutris"_s,
        places.configHome + u"/lutris"_s, // older versions
        places.home + u"/.var/app/net.lutris.Lutris/data/lutris"_s,
    };
    QSet<QString> seenFiles;
    QSet<QString> seenIds;
    for (const QString &folder : folders) {
        const QString path = folder + u"/pga.db"_s;
        const QFileInfo info(path);
        // A dangling link is not skipped here, because isSymLink() is true; its empty canonical
        // path is then reported as a problem.
        if (!info.exists() && !info.isSymLink())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty()) {
            scan.addProblem(path, u"a link that leads nowhere"_s);
            continue;
        }
        if (seenFiles.contains(canonical))
            continue;
        seenFiles.insert(canonical);
        // SQLite would wait for a writer at a named pipe.
        if (!info.isFile()) {
            scan.addProblem(path, u"not a regular file"_s);
            continue;
        }
        // A zero-byte file is reported and never opened.
        if (info.size() == 0) {
            scan.addProblem(path, u"empty"_s);
            continue;
        }
        // The folder that holds the database is also where its icons are looked for.
        readDatabase(path, folder, places, cancel, scan, seenIds);
    }
    return scan;
}

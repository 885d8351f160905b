// Heroic: the installed lists of its Epic (legendary), GOG and Amazon (nile) stores and
// its side-loaded apps, in its native or Flatpak config folder.
#include "importers/SourceReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The store caches of a large library run to a few megabytes.
constexpr qint64 MaxJsonSize = 64 * 1024 * 1024;

// The bytes are wrapped rather than copied and are parsed straight away. An error text is written
// only when the caller passes a pointer.
std::optional<QJsonDocument> parse(QByteArrayView json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = u"not JSON (%1)"_s.arg(parseError.errorString());
        return std::nullopt;
    }
    return document;
}

// For valid JSON whose top-level form is not the one the reader expects.
void wrongShape(QString *error)
{
    if (error)
        *error = u"not a list of installed games"_s;
}

// A missing key or a value that is not a string gives an empty string.
QString text(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).toString();
}

HeroicGame gameOf(QString runner, QString appName, QString title, QString installPath)
{
    HeroicGame game;
    game.runner = std::move(runner);
    game.appName = std::move(appName);
    game.title = std::move(title);
    game.installPath = std::move(installPath);
    return game;
}

} // namespace

QString HeroicLaunchAddress(const QString &runner, const QString &appName)
{
    return u"heroic://launch/"_s + runner + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(appName));
}

// The top level is an object keyed by app name. DLC entries are skipped, and the key stands in for
// an empty "app_name". The title may be empty, in which case ReadHeroicGames fills it in later.
QList<HeroicGame> HeroicEpicInstalled(QByteArrayView json, QString *error)
{
    const std::optional<QJsonDocument> document = parse(json, error);
    if (!document)
        return {};
    if (!document->isObject()) {
        wrongShape(error);
        return {};
    }
    QList<HeroicGame> result;
    const QJsonObject installed = document->object();
    for (auto it = installed.begin(); it != installed.end(); ++it) {
        const QJsonObject game = it.value().toObject();
        if (game.value("is_dlc"_L1).toBool())
            continue;
        const QString appName =
            text(game, "app_name"_L1).isEmpty() ? it.key() : text(game, "app_name"_L1);
        result.append(
            gameOf(u"legendary"_s, appName, text(game, "title"_L1), text(game, "install_path"_L1)));
    }
    return result;
}

// A document that is not an object yields an empty object here, so the missing "installed" array
// is reported as the wrong shape.
QList<HeroicGame> HeroicGogInstalled(QByteArrayView json, QString *error)
{
    const std::optional<QJsonDocument> document = parse(json, error);
    if (!document)
        return {};
    const QJsonValue installed = document->object().value("installed"_L1);
    if (!installed.isArray()) {
        wrongShape(error);
        return {};
    }
    QList<HeroicGame> result;
    for (const QJsonValue &value : installed.toArray()) {
        const QJsonObject game = value.toObject();
        if (game.value("is_dlc"_L1).toBool())
            continue;
        result.append(gameOf(u"gog"_s, text(game, "appName"_L1), text(game, "title"_L1),
                             text(game, "install_path"_L1)));
    }
    return result;
}

// The top level is an array. No DLC flag or title is read, so the name comes from the nile store
// cache or from the install folder.
QList<HeroicGame> HeroicAmazonInstalled(QByteArrayView json, QString *error)
{
    const std::optional<QJsonDocument> document = parse(json, error);
    if (!document)
        return {};
    if (!document->isArray()) {
        wrongShape(error);
        return {};
    }
    QList<HeroicGame> result;
    for (const QJsonValue &value : document->array()) {
        const QJsonObject game = value.toObject();
        result.append(gameOf(u"nile"_s, text(game, "id"_L1), QString(), text(game, "path"_L1)));
    }
    return result;
}

// An entry without "is_installed" counts as installed. The executable comes from the nested
// "install" object.
QList<HeroicGame> HeroicSideloaded(QByteArrayView json, QString *error)
{
    const std::optional<QJsonDocument> document = parse(json, error);
    if (!document)
        return {};
    const QJsonValue games = document->object().value("games"_L1);
    if (!games.isArray()) {
        wrongShape(error);
        return {};
    }
    QList<HeroicGame> result;
    for (const QJsonValue &value : games.toArray()) {
        const QJsonObject game = value.toObject();
        if (!game.value("is_installed"_L1).toBool(true))
            continue;
        HeroicGame found = gameOf(u"sideload"_s, text(game, "app_name"_L1), text(game, "title"_L1),
                                  text(game, "folder_name"_L1));
        found.executable = text(game.value("install"_L1).toObject(), "executable"_L1);
        result.append(found);
    }
    return result;
}

// Reads both the "games" and "library" arrays, and a later entry with the same app name overwrites
// an earlier one. A file that cannot be parsed yields an empty map, and no error is reported.
QHash<QString, QString> HeroicTitles(QByteArrayView json)
{
    QHash<QString, QString> titles;
    const std::optional<QJsonDocument> document = parse(json, nullptr);
    if (!document)
        return titles;
    const QJsonObject object = document->object();
    for (const QLatin1StringView listName : {"games"_L1, "library"_L1}) {
        for (const QJsonValue &value : object.value(listName).toArray()) {
            const QJsonObject game = value.toObject();
            const QString appName = text(game, "app_name"_L1);
            const QString title = text(game, "title"_L1);
            if (!appName.isEmpty() && !title.isEmpty())
                titles.insert(appName, title);
        }
    }
    return titles;
}

// Reads the XDG config folder, ~/.config and the Flatpak config folder. Canonical paths make a
// folder that two of these name, directly or through a link, be read only once.
SourceScan ReadHeroicGames(const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan;
    scan.source = GameSource::Heroic;
    const QStringList folders{
        places.configHome + u"/heroic"_s,
        places.home + u"/.config/heroic"_s,
        places.home + u"/.var/app/com.heroicgameslauncher.hgl/config/heroic"_s,
    };
    struct List
    {
        QString file;
        QList<HeroicGame> (*read)(QByteArrayView, QString *);
        QString titles; // the store cache with the titles, when the list has none
    };
    const List lists[] = {
        {u"legendaryConfig/legendary/installed.json"_s, &HeroicEpicInstalled, {}},
        {u"gog_store/installed.json"_s, &HeroicGogInstalled, u"store_cache/gog_library.json"_s},
        {u"nile_config/nile/installed.json"_s, &HeroicAmazonInstalled,
         u"store_cache/nile_library.json"_s},
        {u"sideload_apps/library.json"_s, &HeroicSideloaded, {}},
    };
    QSet<QString> seenFolders;
    QSet<QString> seenAddresses;
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // A folder that does not exist has an empty canonical path and is skipped.
        if (canonical.isEmpty() || seenFolders.contains(canonical) || !QFileInfo(folder).isDir())
            continue;
        seenFolders.insert(canonical);
        for (const List &list : lists) {
            // Cancellation is checked before each list file, and the games found so far are
            // returned.
            if (cancel && cancel->load(std::memory_order_relaxed))
                return scan;
            const QString path = folder + u'/' + list.file;
            const SourceFile file = ReadSourceFile(path, MaxJsonSize);
            // A missing list file means that store is not in use, so it is not reported; other
            // read failures are.
            if (!file.error.isEmpty()) {
                if (!file.missing)
                    scan.addProblem(path, file.error);
                continue;
            }
            QString error;
            const QList<HeroicGame> games = list.read(file.bytes, &error);
            if (!error.isEmpty()) {
                scan.addProblem(path, error);
                continue;
            }
            QHash<QString, QString> titles;
            // The title cache is read only when the list has one and yielded games. Its read
            // errors leave empty bytes, so the map is simply empty.
            if (!list.titles.isEmpty() && !games.isEmpty())
                titles =
                    HeroicTitles(ReadSourceFile(folder + u'/' + list.titles, MaxJsonSize).bytes);
            for (const HeroicGame &found : games) {
                // Without an app name no launch address can be built.
                if (found.appName.isEmpty())
                    continue;
                // The title comes from the list, then the cache, then the install folder's last
                // part. cleanPath drops a trailing slash, so "/games/Foo/" gives "Foo".
                QString title = found.title;
                if (title.isEmpty())
                    title = titles.value(found.appName);
                if (title.isEmpty() && !found.installPath.isEmpty())
                    title = QFileInfo(QDir::cleanPath(found.installPath)).fileName();
                title = CleanGameName(title);
                if (title.isEmpty())
                    continue;
                InstalledGame game;
                game.source = GameSource::Heroic;
                game.name = title;
                game.fileName = HeroicLaunchAddress(found.runner, found.appName);
                // The first folder and list that name an address win, so a game present in both
                // the native and the Flatpak config is added once.
                if (seenAddresses.contains(game.fileName))
                    continue;
                seenAddresses.insert(game.fileName);
                game.iconLocation = game.fileName + u",0"_s;
                game.origin = path;
                scan.games.append(game);
            }
        }
    }
    return scan;
}

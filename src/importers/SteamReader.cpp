// Steam: the libraries that libraryfolders.vdf lists, and in each the manifest of every
// installed app.
#include "importers/KeyValues.h"
#include "importers/SourceReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Real files are a few kilobytes; a library list of a thousand libraries is far less.
constexpr qint64 MaxVdfSize = 4 * 1024 * 1024;
constexpr qint64 MaxManifestSize = 1024 * 1024;
// More libraries than this are no library list.
constexpr int MaxLibraries = 256;

// Steam's StateFlags: the app is fully installed (it may be updating as well).
constexpr qulonglong FullyInstalled = 4;

bool isNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 12)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool cancelled(const CancelFlag *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The picture the Steam client shows beside the app in its library: "<id>_icon.jpg"
// in older clients, "<id>/<sha1>.jpg" in newer ones.
QString steamIcon(const QString &root, const QString &id)
{
    const QString cache = root + u"/appcache/librarycache/"_s;
    const QString old = cache + id + u"_icon.jpg"_s;
    if (QFileInfo(old).isFile())
        return old;
    const QDir folder(cache + id);
    if (!folder.exists())
        return {};
    for (const QString &name : folder.entryList({u"*.jpg"_s}, QDir::Files, QDir::Name)) {
        if (name.size() == 44 && std::all_of(name.cbegin(), name.cbegin() + 40, [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
            }))
            return folder.filePath(name);
    }
    return {};
}

} // namespace

QStringList SteamLibraryFolders(QByteArrayView vdf, QString *error)
{
    const KeyValuesDocument document = ParseKeyValues(vdf);
    if (!document.error.isEmpty()) {
        if (error)
            *error = document.error;
        return {};
    }
    const KeyValue *folders = document.root.child(u"libraryfolders");
    if (!folders || !folders->block) {
        if (error)
            *error = u"no library list"_s;
        return {};
    }
    QStringList result;
    for (const KeyValue &entry : folders->children) {
        if (!isNumber(entry.key))
            continue; // TimeNextStatsReport, ContentStatsID
        const QString path = entry.block ? entry.childValue(u"path") : entry.value;
        // Qt counts ":/..." resource names as absolute; a library is a folder on disk.
        if (QDir::isAbsolutePath(path) && !path.startsWith(u':') && !result.contains(path))
            result.append(path);
        if (result.size() == MaxLibraries)
            break;
    }
    return result;
}

bool IsSteamTool(const QString &id, const QString &name)
{
    // The redistributables, the Steam Linux Runtimes and the Proton versions that
    // Steam installs by itself.
    static const QSet<QString> ids{
        u"228980"_s,  u"1070560"_s, u"1391110"_s, u"1628350"_s, u"1493710"_s, u"1580130"_s,
        u"1420170"_s, u"1245040"_s, u"1113280"_s, u"1054830"_s, u"996510"_s,  u"961940"_s,
        u"930400"_s,  u"858280"_s,  u"1887720"_s, u"2180100"_s, u"2348590"_s, u"2805730"_s,
        u"3658110"_s, u"2230260"_s, u"1826330"_s};
    if (ids.contains(id))
        return true;
    return name.startsWith(u"Proton "_s) || name == u"Proton"_s ||
           name.startsWith(u"Steam Linux Runtime"_s) ||
           name.startsWith(u"Steamworks Common Redistributables"_s) ||
           name.startsWith(u"Steamworks SDK Redist"_s);
}

std::optional<SteamApp> SteamAppFromManifest(QByteArrayView acf, const QString &manifestId,
                                             QString *why)
{
    const auto no = [why](QString text) -> std::optional<SteamApp> {
        if (why)
            *why = std::move(text);
        return std::nullopt;
    };
    const KeyValuesDocument document = ParseKeyValues(acf);
    if (!document.error.isEmpty())
        return no(document.error);
    const KeyValue *state = document.root.child(u"AppState");
    if (!state || !state->block)
        return no(u"no app manifest"_s);
    SteamApp app;
    app.id = state->childValue(u"appid");
    if (!isNumber(app.id) || app.id != manifestId)
        return no(u"an app id that is not the file's"_s);
    bool ok = false;
    const qulonglong flags = state->childValue(u"StateFlags").toULongLong(&ok);
    if (!ok || !(flags & FullyInstalled))
        return no(u"not installed"_s);
    app.name = CleanGameName(state->childValue(u"name"));
    if (app.name.isEmpty())
        return no(u"no name"_s);
    if (IsSteamTool(app.id, app.name))
        return no(u"a tool"_s);
    // The install folder is a folder of the library's steamapps/common, never a path.
    app.installDir = state->childValue(u"installdir");
    if (app.installDir.isEmpty() || app.installDir.contains(u'/') ||
        app.installDir.contains(u'\\') || app.installDir == u"." || app.installDir == u".." ||
        !FitsListFile(app.installDir))
        return no(u"an install folder outside the library"_s);
    return app;
}

SourceScan ReadSteamGames(const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan;
    scan.source = GameSource::Steam;
    const QStringList roots{
        places.home + u"/.local/share/Steam"_s,
        places.dataHome + u"/Steam"_s,
        places.home + u"/.steam/steam"_s, // usually a link to one of those
        places.home + u"/.var/app/com.valvesoftware.Steam/.local/share/Steam"_s,
        places.home + u"/.var/app/com.valvesoftware.Steam/data/Steam"_s,
    };
    QSet<QString> seenRoots;
    QSet<QString> seenLibraries;
    QSet<QString> seenApps;
    for (const QString &root : roots) {
        // A link to another root (~/.steam/steam usually is one) is read once; a link
        // that loops has no canonical path and is passed over.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (canonicalRoot.isEmpty() || seenRoots.contains(canonicalRoot) ||
            !QFileInfo(root + u"/steamapps"_s).isDir())
            continue;
        seenRoots.insert(canonicalRoot);

        QStringList libraries{root};
        const QString vdfPath = root + u"/steamapps/libraryfolders.vdf"_s;
        const SourceFile vdf = ReadSourceFile(vdfPath, MaxVdfSize);
        if (!vdf.error.isEmpty()) {
            if (!vdf.missing)
                scan.addProblem(vdfPath, vdf.error);
        } else {
            QString error;
            const QStringList listed = SteamLibraryFolders(vdf.bytes, &error);
            if (!error.isEmpty())
                scan.addProblem(vdfPath, error);
            libraries += listed;
        }

        for (const QString &library : std::as_const(libraries)) {
            const QString canonical = QFileInfo(library).canonicalFilePath();
            if (canonical.isEmpty() || seenLibraries.contains(canonical))
                continue;
            seenLibraries.insert(canonical);
            const QDir steamapps(library + u"/steamapps"_s);
            const QStringList manifests = steamapps.entryList(
                {u"appmanifest_*.acf"_s}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
            for (const QString &manifest : manifests) {
                if (cancelled(cancel))
                    return scan;
                const QString id = manifest.sliced(12, manifest.size() - 16);
                if (!isNumber(id) || seenApps.contains(id))
                    continue;
                const QString path = steamapps.filePath(manifest);
                const SourceFile acf = ReadSourceFile(path, MaxManifestSize);
                if (!acf.error.isEmpty()) {
                    scan.addProblem(path, acf.error);
                    continue;
                }
                QString why;
                const std::optional<SteamApp> app = SteamAppFromManifest(acf.bytes, id, &why);
                if (!app) {
                    // An app being downloaded or a tool is no fault of the file.
                    if (why != u"not installed" && why != u"a tool")
                        scan.addProblem(path, why);
                    continue;
                }
                seenApps.insert(id);
                InstalledGame game;
                game.source = GameSource::Steam;
                game.name = app->name;
                game.fileName = u"steam://rungameid/"_s + id;
                const QString icon = steamIcon(root, id);
                game.iconLocation = (icon.isEmpty() ? game.fileName : icon) + u",0"_s;
                game.origin = path;
                scan.games.append(game);
            }
        }
    }
    return scan;
}

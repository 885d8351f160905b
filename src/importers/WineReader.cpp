// Wine prefixes: the Windows shortcuts of their Start Menus, for all users and each user.
#include "catalogue/DroppedGame.h"
#include "importers/SourceReaders.h"
#include "platform/KelvaroError.h"
#include "platform/Shortcut.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxFolderDepth = 8;
constexpr int MaxShortcutsPerPrefix = 20000;

// The Start Menu's program folders of a prefix, relative to drive_c; "*" is each user.
const QStringList &startMenus()
{
    static const QStringList folders{
        u"ProgramData/Microsoft/Windows/Start Menu/Programs"_s,
        u"users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"_s,
        u"users/*/Start Menu/Programs"_s,
        u"windows/profiles/All Users/Start Menu/Programs"_s,
    };
    return folders;
}

bool containsAny(const QString &text, std::initializer_list<QStringView> words)
{
    for (const QStringView word : words) {
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// What a Start Menu holds beside the games: uninstallers, readmes and manuals, and
// links to web sites.
bool isNoGame(const QString &shortcutName, const TLinkInfoW &info)
{
    const QString target = info.Path;
    const qsizetype slash = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\'));
    const QString targetName = target.sliced(slash + 1).toLower();
    if (containsAny(shortcutName, {u"uninstall", u"uninst", u"deinstall"}) ||
        targetName.startsWith(u"unins"_s) || containsAny(targetName, {u"uninstall"}))
        return true;
    if (containsAny(shortcutName, {u"readme", u"read me", u"manual", u"license", u"licence"}))
        return true;
    for (const QStringView extension : {u".txt", u".pdf", u".htm", u".html", u".chm", u".rtf",
                                        u".doc", u".url", u".hlp", u".website"}) {
        if (targetName.endsWith(extension))
            return true;
    }
    return target.startsWith(u"http:"_s, Qt::CaseInsensitive) ||
           target.startsWith(u"https:"_s, Qt::CaseInsensitive) ||
           target.startsWith(u"www."_s, Qt::CaseInsensitive);
}

struct Walk
{
    const CancelFlag *cancel;
    QSet<QString> seenFolders;
    QSet<QString> seenShortcuts;
    SourceScan &scan;
    int shortcuts = 0;
};

void readShortcut(Walk &walk, const QString &path)
{
    TLinkInfoW info;
    try {
        // Inside a prefix, the reader gives the prefix's files for drive letters.
        ResolveShortcut(path, info);
    } catch (const KelvaroError &error) {
        walk.scan.addProblem(path, error.message());
        return;
    } catch (...) {
        walk.scan.addProblem(path, u"not a valid shortcut"_s);
        return;
    }
    const QString shortcutName = QFileInfo(path).completeBaseName();
    if (info.Path.isEmpty() || isNoGame(shortcutName, info))
        return;
    // As a dropped shortcut becomes a game.
    const DroppedGame fields = DroppedShortcutGame(path, DroppedKind::WindowsShortcut, info, {});
    AddDroppedGame(walk.scan, GameSource::Wine, path, fields, u"target"_s);
}

void readFolder(Walk &walk, const QString &folder, int depth)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || walk.seenFolders.contains(canonical))
        return;
    walk.seenFolders.insert(canonical);
    const QFileInfoList items = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        if ((walk.cancel && walk.cancel->load(std::memory_order_relaxed)) ||
            walk.shortcuts >= MaxShortcutsPerPrefix)
            return;
        if (item.isDir()) {
            if (depth < MaxFolderDepth)
                readFolder(walk, item.filePath(), depth + 1);
        } else if (item.suffix().compare(u"lnk"_s, Qt::CaseInsensitive) == 0) {
            const QString canonicalFile = item.canonicalFilePath();
            if (canonicalFile.isEmpty() || walk.seenShortcuts.contains(canonicalFile))
                continue;
            walk.seenShortcuts.insert(canonicalFile);
            ++walk.shortcuts;
            readShortcut(walk, item.filePath());
        }
    }
}

} // namespace

SourceScan ReadWineGames(const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan;
    scan.source = GameSource::Wine;
    Walk walk{cancel, {}, {}, scan};
    QSet<QString> seenPrefixes;
    for (const QString &prefix : places.winePrefixes) {
        const QString canonical = QFileInfo(prefix).canonicalFilePath();
        if (canonical.isEmpty() || seenPrefixes.contains(canonical))
            continue;
        seenPrefixes.insert(canonical);
        const QString driveC = prefix + u"/drive_c/"_s;
        if (!QFileInfo(driveC).isDir())
            continue;
        walk.shortcuts = 0;
        const QStringList users =
            QDir(driveC + u"users"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &menu : startMenus()) {
            if (!menu.contains(u'*')) {
                readFolder(walk, driveC + menu, 0);
                continue;
            }
            for (const QString &user : users)
                readFolder(walk, driveC + QString(menu).replace(u"*"_s, user), 0);
        }
    }
    return scan;
}

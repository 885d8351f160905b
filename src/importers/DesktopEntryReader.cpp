// Desktop entries of games: the applications folders of the XDG data folders and the
// Flatpak export folders, entries whose Categories include Game.
#include "catalogue/DroppedGame.h"
#include "importers/SourceReaders.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryShortcut.h"
#include "platform/ProgramSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Menus put entries one or two folders deep ("applications/wine/Programs/...").
constexpr int MaxFolderDepth = 6;
// More entries than this in one folder tree are not a menu.
constexpr int MaxEntriesPerFolder = 50000;

struct Walk
{
    const CancelFlag *cancel;
    QSet<QString> seenFolders;
    QSet<QString> seenIds;
    QHash<QString, QString> programs; // bare program names found on PATH
    QString locale;
    SourceScan &scan;
    int entries = 0;
};

bool cancelled(const Walk &walk)
{
    return walk.cancel && walk.cancel->load(std::memory_order_relaxed);
}

void readEntry(Walk &walk, const QString &path, const QString &id)
{
    // The first folder that has an entry of an id has the user's entry: one of the same
    // id further on is hidden by it (a Hidden=true entry in ~/.local/share hides the
    // system's).
    if (walk.seenIds.contains(id))
        return;
    walk.seenIds.insert(id);
    const SourceFile file = ReadSourceFile(path, MaxDesktopEntrySize);
    if (!file.error.isEmpty()) {
        walk.scan.addProblem(path, file.error);
        return;
    }
    const DesktopEntry entry = ParseDesktopEntry(file.bytes, walk.locale);
    if (!entry.valid || entry.hidden || entry.noDisplay || !entry.categories.contains(u"Game"))
        return;
    const auto findProgram = [&walk](const QString &name) {
        auto found = walk.programs.constFind(name);
        if (found == walk.programs.constEnd())
            found = walk.programs.insert(name, FindProgramOnPath(name));
        return *found;
    };
    // An entry whose TryExec program is not installed is not shown by the desktop either.
    if (!entry.tryExec.isEmpty() &&
        (QDir::isAbsolutePath(entry.tryExec) ? !QFileInfo(entry.tryExec).isExecutable()
                                             : findProgram(entry.tryExec).isEmpty()))
        return;
    const DesktopEntryShortcut shortcut = DesktopEntryShortcutOf(entry, path, findProgram);
    if (!shortcut.problem.isEmpty()) {
        walk.scan.addProblem(path, shortcut.problem);
        return;
    }
    // As a dropped desktop entry becomes a game.
    const DroppedGame fields =
        DroppedShortcutGame(path, DroppedKind::DesktopEntry, shortcut.info, shortcut.title);
    AddDroppedGame(walk.scan, GameSource::DesktopEntries, path, fields, u"command"_s);
}

void readFolder(Walk &walk, const QString &folder, const QString &idPrefix, int depth)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || walk.seenFolders.contains(canonical))
        return; // missing, a link that loops, or read already
    walk.seenFolders.insert(canonical);
    const QDir dir(folder);
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        if (cancelled(walk) || walk.entries >= MaxEntriesPerFolder)
            return;
        if (item.isDir()) {
            if (depth < MaxFolderDepth)
                readFolder(walk, item.filePath(), idPrefix + item.fileName() + u'-', depth + 1);
        } else if (item.fileName().endsWith(u".desktop"_s)) {
            ++walk.entries;
            readEntry(walk, item.filePath(), idPrefix + item.fileName());
        }
    }
}

} // namespace

SourceScan ReadDesktopEntryGames(const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan;
    scan.source = GameSource::DesktopEntries;
    QStringList folders{places.dataHome + u"/applications"_s,
                        places.dataHome + u"/flatpak/exports/share/applications"_s};
    for (const QString &dir : places.dataDirs)
        folders.append(dir + u"/applications"_s);
    for (const QString &installation : places.systemFlatpaks)
        folders.append(installation + u"/exports/share/applications"_s);
    Walk walk{cancel, {}, {}, {}, places.locale.isEmpty() ? DesktopEntryLocale() : places.locale,
              scan};
    for (const QString &folder : std::as_const(folders)) {
        walk.entries = 0;
        readFolder(walk, folder, QString(), 0);
    }
    return scan;
}

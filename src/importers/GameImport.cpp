/*
 * Finds games installed by the chosen sources and adds the ones the catalogue lacks to a copy of
 * the host's catalogue, then writes that copy in one save. ScanSources reads each source in
 * ScanOrder and strips from the desktop entries any game a store already starts. ImportGames
 * indexes the copy with CatalogueIndex to skip known games and lets Importer place each new game,
 * either in a per-source category or in the target, with names kept unique per list. It sorts the
 * touched lists when auto-sort is 1 and saves under the catalogue lock. ImportInstalledGames
 * chains both steps for scripts and writes a summary line per source.
 */
#include "importers/GameImport.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/DroppedGame.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/PathHelpers.h"
#include "importers/SourceReaders.h"
#include "platform/KelvaroError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lists nest no deeper than the reader reads them; a copy made in memory could.
constexpr int MaxDepth = 64;

// Key for "same program with the same parameters": absolute paths are cleaned, so
// "/games//doom/./doom" and "/games/doom/doom" match. Relative names are kept as written, and
// parameters are trimmed. The newline separates the file from the parameters.
QString programKey(const QString &fileName, const QString &gameParams)
{
    const QString file = QDir::isAbsolutePath(fileName) ? QDir::cleanPath(fileName) : fileName;
    return file + u'\n' + gameParams.trimmed();
}

// Each index picks an entry of the current list. Returns null when an index is out of range or
// names a game rather than a category, so a stale path such as {2, 0} after category 2 was removed
// fails instead of landing elsewhere. An empty path gives the root.
TGameList *categoryAt(TGameList &root, const QList<int> &path)
{
    TGameList *list = &root;
    for (const int index : path) {
        if (index < 0 || index >= list->Count())
            return nullptr;
        list = dynamic_cast<TGameList *>(list->Items(index));
        if (!list)
            return nullptr;
    }
    return list;
}

// Records the resolved list file of this list and of every category below it. A list at depth
// MaxDepth is recorded, but its subcategories are not walked.
void collectListFiles(const TGameList &list, const QString &programDir, QSet<QString> &files,
                      int depth)
{
    files.insert(list.resolvedFileName(programDir));
    if (depth >= MaxDepth)
        return;
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
            collectListFiles(*category, programDir, files, depth + 1);
    }
}

// The import into one copy of the catalogue.
class Importer
{
public:
    // Knowing every list file up front lets sourceCategory avoid a name that an existing list
    // already uses, even if that file is not on disk.
    Importer(TRootList &copy, const QString &programDir) : m_copy(copy), m_programDir(programDir)
    {
        collectListFiles(copy, programDir, m_listFiles, 0);
    }

    // The category of the source's name in `parent`, made when there is none.
    TGameList &sourceCategory(TGameList &parent, const QList<int> &parentPath, GameSource source,
                              QList<int> &path)
    {
        // The first category whose name matches case-insensitively is reused. A game entry of the
        // same name fails the dynamic_cast and is passed over, and the new category then gets a
        // numbered name from uniqueName.
        const QString name = SourceName(source);
        for (int i = 0; i < parent.Count(); ++i) {
            auto *category = dynamic_cast<TGameList *>(parent.Items(i));
            if (category && category->Name.compare(name, Qt::CaseInsensitive) == 0) {
                path = parentPath + QList<int>{i};
                return *category;
            }
        }
        const QString unique = uniqueName(parent, name);
        const QString directory = ExtractDirectory(parent.resolvedFileName(m_programDir));
        // A list file of its own: never one that exists or that another list names.
        QString fileName = unique + u".ini"_s;
        // Tries "Steam.ini", then "Steam 2.ini", "Steam 3.ini" and so on, until a name is neither
        // on disk nor claimed by a list.
        for (int n = 2;
             QFileInfo::exists(directory + fileName) || m_listFiles.contains(directory + fileName);
             ++n)
            fileName = u"%1 %2.ini"_s.arg(unique).arg(n);
        // Claiming the file now stops a second new category in this run from taking it, since no
        // new file exists on disk until the save.
        m_listFiles.insert(directory + fileName);
        auto category =
            std::make_unique<TGameList>(unique, DefaultCategoryIconLocation.toString(), fileName);
        TGameList &added = *category;
        const int index = parent.Add(std::move(category));
        // The parent's name set now holds the category's name, so a game of the same name added to
        // the parent later gets a number.
        names(parent).insert(unique.toCaseFolded());
        path = parentPath + QList<int>{index};
        return added;
    }

    // The name, or the name with the first number that no entry of the list has.
    QString uniqueName(TGameList &list, const QString &name)
    {
        QSet<QString> &taken = names(list);
        QString candidate = name;
        for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
            candidate = u"%1 (%2)"_s.arg(name).arg(n);
        return candidate;
    }

    // Recording the name means a second game of the same name in this run is numbered as well.
    // m_touched keeps each list once, in the order it first got a game, so only changed lists are
    // sorted.
    void add(TGameList &list, const InstalledGame &game)
    {
        const QString name = uniqueName(list, game.name);
        names(list).insert(name.toCaseFolded());
        list.Add(std::make_unique<TGame>(name, game.fileName, game.gamePath, game.gameParams,
                                         game.iconLocation));
        if (!m_touched.contains(&list))
            m_touched.append(&list);
    }

    const QList<TGameList *> &touched() const { return m_touched; }

private:
    // Built on first use from the list's entries, then kept current by add and sourceCategory. It
    // is keyed by list pointer, so the lists of the copy must outlive the Importer.
    QSet<QString> &names(TGameList &list)
    {
        auto found = m_names.find(&list);
        if (found == m_names.end()) {
            QSet<QString> set;
            for (const auto &entry : list.Entries)
                set.insert(entry->Name.toCaseFolded());
            found = m_names.insert(&list, set);
        }
        return *found;
    }

    TRootList &m_copy;
    QString m_programDir;
    QSet<QString> m_listFiles;
    QHash<TGameList *, QSet<QString>> m_names;
    QList<TGameList *> m_touched;
};

} // namespace

CatalogueIndex::CatalogueIndex(const TGameList &root)
{
    addList(root, 0);
}

// Records every game by program key and address. Categories more than MaxDepth levels down are not
// indexed.
void CatalogueIndex::addList(const TGameList &list, int depth)
{
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get())) {
            if (depth < MaxDepth)
                addList(*category, depth + 1);
        } else if (const auto *game = dynamic_cast<const TGame *>(entry.get())) {
            add(game->FileName, game->GameParams);
        }
    }
}

void CatalogueIndex::add(const QString &fileName, const QString &gameParams)
{
    m_programs.insert(programKey(fileName, gameParams));
    for (const QString &address : GameAddresses(fileName, gameParams))
        m_addresses.insert(address);
}

// A program-key match counts, and so does any shared address. Two games whose files differ but
// whose parameters carry the same "scheme:..." address are the same game.
bool CatalogueIndex::contains(const InstalledGame &game) const
{
    if (m_programs.contains(programKey(game.fileName, game.gameParams)))
        return true;
    const QStringList addresses = GameAddresses(game.fileName, game.gameParams);
    return std::any_of(addresses.cbegin(), addresses.cend(),
                       [this](const QString &address) { return m_addresses.contains(address); });
}

// Stores of the scan's own source are skipped, so desktop entries never remove one another. A game
// is dropped when any of its addresses matches any address of any store game. When the stores
// yield no address, the scan is left as it was.
void RemoveGamesNamedByStores(SourceScan &scan, const QList<SourceScan> &stores)
{
    QSet<QString> addresses;
    for (const SourceScan &store : stores) {
        if (store.source == scan.source)
            continue;
        for (const InstalledGame &game : store.games) {
            for (const QString &address : GameAddresses(game.fileName, game.gameParams))
                addresses.insert(address);
        }
    }
    if (addresses.isEmpty())
        return;
    scan.games.removeIf([&addresses](const InstalledGame &game) {
        const QStringList own = GameAddresses(game.fileName, game.gameParams);
        return std::any_of(own.cbegin(), own.cend(),
                           [&addresses](const QString &a) { return addresses.contains(a); });
    });
}

int ImportOutcome::total() const
{
    int sum = 0;
    for (const int count : added)
        sum += count;
    return sum;
}

// Works on a copy filled by Assign, so the host's lists stay untouched whatever happens. Games
// repeated within `games` are also caught, because each added game goes into the index.
ImportOutcome ImportGames(CatalogueHost &host, const QList<InstalledGame> &games,
                          const ImportTarget &target)
{
    ImportOutcome outcome;
    const TRootList &root = host.rootList();
    TRootList copy(root.Name, root.IconLocation, root.FileName);
    copy.Assign(root);
    const QString programDir = host.programDir();

    // The target is resolved in the copy. Per-source categories are created under it only for
    // sources that have at least one new game.
    TGameList *parent = categoryAt(copy, target.parent);
    if (!parent) {
        outcome.error = u"The chosen category is no longer in the catalogue."_s;
        return outcome;
    }
    CatalogueIndex index(copy);
    Importer importer(copy, programDir);
    // Each source's category is found or made once. Its path is kept so that firstCategory can
    // report it.
    QHash<GameSource, std::pair<TGameList *, QList<int>>> categories;
    for (const InstalledGame &game : games) {
        // This also skips a game matching one added earlier in this loop.
        if (index.contains(game))
            continue;
        TGameList *list = parent;
        QList<int> path = target.parent;
        if (target.mode == ImportTarget::Mode::CategoryPerSource) {
            auto found = categories.find(game.source);
            if (found == categories.end()) {
                QList<int> categoryPath;
                TGameList &category =
                    importer.sourceCategory(*parent, target.parent, game.source, categoryPath);
                found = categories.insert(game.source, {&category, categoryPath});
            }
            list = found->first;
            path = found->second;
        }
        importer.add(*list, game);
        index.add(game);
        // total() is zero only before the first increment below, so firstCategory is the path of
        // the first game added.
        if (outcome.total() == 0)
            outcome.firstCategory = path;
        ++outcome.added[game.source];
    }
    // When there is nothing new, no file is written, and the import still counts as saved.
    if (outcome.total() == 0) {
        outcome.saved = true; // nothing to write
        return outcome;
    }
    // Only lists that received games are sorted by name.
    if (host.autoSort() == 1) {
        for (TGameList *list : importer.touched())
            list->SortByName();
    }
    try {
        // The save of the Edit Gamelists dialog's Apply: every list file or none, with
        // no other Kelvaro saving the catalogue meanwhile, and the temporaries of a
        // killed save removed only under both locks.
        const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
        copy.SaveAll(programDir, lock && lock->isLocked() && host.holdsInstanceLock()
                                     ? LeftoverTemporaries::Remove
                                     : LeftoverTemporaries::Keep);
    } catch (const KelvaroError &error) {
        // No list file changed, so the counts and the first category are cleared. Callers
        // therefore report nothing as added, and saved stays false.
        outcome.error = error.message();
        outcome.added.clear();
        outcome.firstCategory.clear();
        return outcome;
    }
    outcome.saved = true;
    return outcome;
}

namespace {

// Wine, and any value outside the listed cases, fall through to ReadWineGames.
SourceScan readSource(GameSource source, const ScanPlaces &places, const CancelFlag *cancel)
{
    switch (source) {
    case GameSource::Steam:
        return ReadSteamGames(places, cancel);
    case GameSource::Lutris:
        return ReadLutrisGames(places, cancel);
    case GameSource::Heroic:
        return ReadHeroicGames(places, cancel);
    case GameSource::DesktopEntries:
        return ReadDesktopEntryGames(places, cancel);
    case GameSource::Wine:
        break;
    }
    return ReadWineGames(places, cancel);
}

} // namespace

SourceScan ReadSourceGames(GameSource source, const ScanPlaces &places, const CancelFlag *cancel)
{
    SourceScan scan = readSource(source, places, cancel);
    // Orders games by name case-insensitively. Because the sort is stable, games with equal names
    // keep the order the reader gave them.
    std::stable_sort(scan.games.begin(), scan.games.end(),
                     [](const InstalledGame &a, const InstalledGame &b) {
                         return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                     });
    return scan;
}

// A name that is empty after cleaning drops the game silently, with no problem recorded. A line
// break or NUL in any field records a problem naming `part` instead.
void AddDroppedGame(SourceScan &scan, GameSource source, const QString &path,
                    const DroppedGame &fields, const QString &part)
{
    InstalledGame game;
    game.source = source;
    game.name = CleanGameName(fields.Name);
    game.fileName = fields.FileName;
    game.gamePath = fields.GamePath;
    game.gameParams = fields.GameParams;
    game.iconLocation = fields.IconLocation;
    game.origin = path;
    if (game.name.isEmpty())
        return;
    if (!FitsListFile(game.fileName) || !FitsListFile(game.gamePath) ||
        !FitsListFile(game.gameParams) || !FitsListFile(game.iconLocation)) {
        scan.addProblem(path, u"a line break in its "_s + part);
        return;
    }
    scan.games.append(game);
}

// The order is fixed, whatever order or repeats the input has. For example, {DesktopEntries,
// Steam, Steam} gives {Steam, DesktopEntries}.
QList<GameSource> ScanOrder(const QList<GameSource> &sources)
{
    QList<GameSource> order;
    for (const GameSource source : {GameSource::Steam, GameSource::Lutris, GameSource::Heroic,
                                    GameSource::Wine, GameSource::DesktopEntries}) {
        if (sources.contains(source))
            order.append(source);
    }
    return order;
}

QList<SourceScan> ScanSources(const QList<GameSource> &sources, const ScanPlaces &places,
                              const CancelFlag *cancel)
{
    QList<SourceScan> scans;
    for (const GameSource source : ScanOrder(sources)) {
        // Cancellation is checked between sources, and the scans already finished are returned.
        if (cancel && cancel->load())
            break;
        SourceScan scan = ReadSourceGames(source, places, cancel);
        // Desktop entries come last in ScanOrder, so `scans` already holds every store that was
        // read.
        if (source == GameSource::DesktopEntries)
            RemoveGamesNamedByStores(scan, scans);
        scans.append(std::move(scan));
    }
    return scans;
}

ImportOutcome ImportInstalledGames(CatalogueHost &host, const QList<GameSource> &sources,
                                   const ScanPlaces &places, QStringList &lines)
{
    const QList<SourceScan> scans = ScanSources(sources, places);
    QList<InstalledGame> games;
    for (const SourceScan &scan : scans)
        games += scan.games;
    // The default target means one category per source, in the root.
    const ImportOutcome outcome = ImportGames(host, games, {});
    // In the order the sources were asked for.
    for (const GameSource source : sources) {
        for (const SourceScan &scan : scans) {
            if (scan.source != source)
                continue;
            // "found" counts the scan's games after desktop entries named by stores were removed.
            // "added" is zero for every source when the save failed, since ImportGames clears the
            // counts.
            lines.append(u"%1: %2 found, %3 added"_s.arg(SourceName(source))
                             .arg(scan.games.size())
                             .arg(outcome.added.value(source)));
            if (!scan.problemLine().isEmpty())
                lines.append(
                    u"%1: could not read %2"_s.arg(SourceName(source), scan.problemLine()));
        }
    }
    return outcome;
}

#pragma once

#include "importers/InstalledGames.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class CatalogueHost;
class TGameList;

// What the catalogue already holds, to tell the games found that it has: a game is in
// the catalogue when one of its games starts the same program with the same
// parameters, or starts the same address.
class CatalogueIndex
{
public:
    CatalogueIndex() = default;
    // Every game of the list and of the categories below it.
    explicit CatalogueIndex(const TGameList &root);

    bool contains(const InstalledGame &game) const;
    void add(const QString &fileName, const QString &gameParams);
    void add(const InstalledGame &game) { add(game.fileName, game.gameParams); }

private:
    void addList(const TGameList &list, int depth);
    QSet<QString> m_programs;
    QSet<QString> m_addresses;
};

// A game that two sources name is shown once, under the store that installed it:
// removes from `scan` (desktop entries, read last) the games that start an address one
// of the stores' games starts (Steam writes "steam steam://rungameid/70" for each of
// its games, Lutris and Heroic likewise).
void RemoveGamesNamedByStores(SourceScan &scan, const QList<SourceScan> &stores);

// Where the games go.
struct ImportTarget
{
    enum class Mode {
        CategoryPerSource, // "Steam", "Lutris", ... in the category `parent`
        OneCategory        // all into the category `parent`
    };
    Mode mode = Mode::CategoryPerSource;
    // The category, as the indexes that lead to it from the root; empty: the root.
    QList<int> parent;
};

struct ImportOutcome
{
    bool saved = false;
    QString error;                // why the save failed
    QHash<GameSource, int> added; // games added per source
    // The category the first game went to, as indexes from the root; empty when none
    // was added (or it is the root).
    QList<int> firstCategory;
    int total() const;
};

// Adds the games that the catalogue does not hold yet to a copy of the host's
// catalogue, into the target (a category of a source's name that exists there is
// reused; a new one gets a list file of its own beside its parent's), and writes every
// affected list file with one all-or-nothing save, the save of the Edit Gamelists
// dialog. The host's catalogue in memory is not changed: on success the caller reads
// it again; on failure no list file has changed. A game whose name the category holds
// already gets a number ("Doom (2)"), since a list file holds one entry of each name.
ImportOutcome ImportGames(CatalogueHost &host, const QList<InstalledGame> &games,
                          const ImportTarget &target);

// The whole import for scripts: scans the sources, removes what two name, adds what is
// new into one category per source in the root, and saves. `lines` receives one line
// per source ("Steam: 12 found, 3 added"), and one for each source that could not be
// read whole.
ImportOutcome ImportInstalledGames(CatalogueHost &host, const QList<GameSource> &sources,
                                   const ScanPlaces &places, QStringList &lines);

// Reads the sources in this order, the stores before the desktop entries, and removes
// the desktop entries that the stores name.
QList<SourceScan> ScanSources(const QList<GameSource> &sources, const ScanPlaces &places,
                              const CancelFlag *cancel = nullptr);
// The order in which the sources are read.
QList<GameSource> ScanOrder(const QList<GameSource> &sources);

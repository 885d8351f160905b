#pragma once

#include "importers/InstalledGames.h"

#include <QByteArrayView>
#include <QHash>

// One reader per source. Each looks in the source's native and Flatpak places, skips
// quietly what is not there, and notes in the result every file that is there but
// cannot be read; it never raises. `cancel`, when set, ends the reading early.

SourceScan ReadSteamGames(const ScanPlaces &places, const CancelFlag *cancel = nullptr);
SourceScan ReadLutrisGames(const ScanPlaces &places, const CancelFlag *cancel = nullptr);
SourceScan ReadHeroicGames(const ScanPlaces &places, const CancelFlag *cancel = nullptr);
SourceScan ReadDesktopEntryGames(const ScanPlaces &places, const CancelFlag *cancel = nullptr);
SourceScan ReadWineGames(const ScanPlaces &places, const CancelFlag *cancel = nullptr);

SourceScan ReadSourceGames(GameSource source, const ScanPlaces &places,
                           const CancelFlag *cancel = nullptr);

struct DroppedGame;
// Adds to `scan` the game that the shortcut or desktop entry at `path` makes, the
// `fields` a drop of it gives. One whose fields hold a line break is noted as a problem
// ("a line break in its <part>"), since a list file could not keep it; one without a
// name is left out.
void AddDroppedGame(SourceScan &scan, GameSource source, const QString &path,
                    const DroppedGame &fields, const QString &part);

// ---- The pieces that read bytes, for tests and fuzzing ----

// The library folders that a libraryfolders.vdf names (both the current layout, a
// block per library with its "path", and the older one, a number key whose value is
// the path). Empty with `error` set when the text cannot be read.
QStringList SteamLibraryFolders(QByteArrayView vdf, QString *error = nullptr);

// An app manifest: the game it stands for, or none with `why` set when it is no
// installed game (not fully installed, a tool, a manifest of another id or broken).
// `manifestId` is the id of the file's name (appmanifest_<id>.acf).
struct SteamApp
{
    QString id;
    QString name;
    QString installDir;
};
std::optional<SteamApp> SteamAppFromManifest(QByteArrayView acf, const QString &manifestId,
                                             QString *why = nullptr);
// Proton, the Steam Linux Runtimes and the redistributables: installed like games,
// but nothing to play.
bool IsSteamTool(const QString &id, const QString &name);

// Heroic's lists. Each gives the games of its store found in the bytes; a text that
// is no JSON of the expected shape gives none and sets `error`. `titles` maps app
// names to titles where the installed list itself has none (GOG and Amazon).
struct HeroicGame
{
    QString runner; // "legendary", "gog", "nile", "sideload"
    QString appName;
    QString title;
    QString installPath;
    QString executable; // side-loaded apps
};
QList<HeroicGame> HeroicEpicInstalled(QByteArrayView json, QString *error = nullptr);
QList<HeroicGame> HeroicGogInstalled(QByteArrayView json, QString *error = nullptr);
QList<HeroicGame> HeroicAmazonInstalled(QByteArrayView json, QString *error = nullptr);
QList<HeroicGame> HeroicSideloaded(QByteArrayView json, QString *error = nullptr);
// {"games": [{"app_name": ..., "title": ...}]} or {"library": [...]}: the store caches.
QHash<QString, QString> HeroicTitles(QByteArrayView json);
// "heroic://launch/<runner>/<app name>", the app name percent-encoded.
QString HeroicLaunchAddress(const QString &runner, const QString &appName);

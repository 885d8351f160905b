#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writers of what other launchers leave in a home folder (Steam's library lists and
// manifests, Lutris's database, Heroic's lists, desktop entries, Wine prefixes with
// Start Menu shortcuts), for the importers' tests and benchmarks. Qt Core and Qt Sql
// only; every file goes below a folder the caller gives, never the real home.
namespace InstalledGameFixtures {

// Writes the bytes, making the folders; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

// An appmanifest_<id>.acf; StateFlags 4 is "fully installed".
QByteArray steamManifest(const QString &id, const QString &name, const QString &installDir,
                         int stateFlags = 4);
// A libraryfolders.vdf in the current layout, one block per library.
QByteArray steamLibraryFolders(const QStringList &libraries);
// The older layout: "1" "/path".
QByteArray steamLibraryFoldersOld(const QStringList &libraries);

struct LutrisRow
{
    int id;
    QString name;
    QString slug;
    QString directory;
    bool installed = true;
};
// A pga.db with a games table as Lutris makes it; false when it cannot be written.
bool writeLutrisDatabase(const QString &path, const QList<LutrisRow> &rows);

// A desktop entry of type Application.
QByteArray desktopEntry(const QString &name, const QString &exec, const QString &categories,
                        const QString &extraLines = {});

// A Wine prefix at `prefix` (drive_c and dosdevices/c:), and a shortcut at the path
// below drive_c ("ProgramData/.../Foo.lnk") to the Windows program `target`
// ("C:\Games\Foo\foo.exe"), which is created too.
bool makeWinePrefix(const QString &prefix);
bool writeWineShortcut(const QString &prefix, const QString &pathInDriveC, const QString &target,
                       const QString &arguments = {});

// A home folder with this many games of each source, as the benchmark scans it: the
// Steam apps spread over three libraries (the first the native Steam folder), Lutris
// rows, Heroic games (half Epic, half GOG), desktop entries of games in
// ~/.local/share/applications and Wine shortcuts in ~/.wine's Start Menu.
struct HomeCounts
{
    int steam = 0;
    int lutris = 0;
    int heroic = 0;
    int desktop = 0;
    int wine = 0;
};
bool writeHome(const QString &home, const HomeCounts &counts);

} // namespace InstalledGameFixtures

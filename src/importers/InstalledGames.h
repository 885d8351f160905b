#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <optional>

// The games that other launchers have installed on this computer, as the importers
// find them. Nothing here changes a file of another program, and nothing here starts
// one: every source is read as it lies on the disk.

enum class GameSource { Steam, Lutris, Heroic, DesktopEntries, Wine };

inline constexpr std::array<GameSource, 5> AllGameSources{
    GameSource::Steam, GameSource::Lutris, GameSource::Heroic, GameSource::DesktopEntries,
    GameSource::Wine};

// "Steam", "Lutris", "Heroic", "Desktop Entries", "Wine": the source's name for the
// user, and the name of the category its games go to by default.
QString SourceName(GameSource source);
// The source a word of the command line names: "steam", "lutris", "heroic", "desktop"
// (or "desktop-entries"), "wine", in any case. None for any other word.
std::optional<GameSource> SourceFromWord(const QString &word);

// One game found: the five fields of the game it becomes, and where it comes from.
struct InstalledGame
{
    GameSource source = GameSource::Steam;
    QString name;
    QString fileName; // the program, document or address to start
    QString gamePath; // where it runs; empty for an address
    QString gameParams;
    QString iconLocation; // "file,index"
    QString origin;       // the file it was read from, shown to the user
};

// What one source gave.
struct SourceScan
{
    GameSource source = GameSource::Steam;
    QList<InstalledGame> games;
    // The files of the source that could not be read, each "file: why" (at most a few
    // are kept; `unreadable` counts them all).
    QStringList problems;
    int unreadable = 0;

    void addProblem(const QString &file, const QString &why);
    // One line for the user: empty when every file was read; otherwise the first
    // problem, and how many more there were.
    QString problemLine() const;
};

// Where the sources are looked for. The readers take everything from here, never from
// the process's environment, so that tests can point them at fixture folders.
struct ScanPlaces
{
    QString home;               // the user's home folder
    QString dataHome;           // $XDG_DATA_HOME, ~/.local/share by default
    QString configHome;         // $XDG_CONFIG_HOME, ~/.config by default
    QStringList dataDirs;       // $XDG_DATA_DIRS, /usr/local/share:/usr/share by default
    QStringList systemFlatpaks; // the system-wide Flatpak installations (exports below)
    QStringList winePrefixes;   // ~/.wine, $WINEPREFIX and those the user adds
    QString locale;             // for the names in desktop entries

    // The places of this user, from the environment.
    static ScanPlaces fromEnvironment();
    // The places of a user whose home is `home`, with the default XDG folders below it
    // and no system folder at all: what tests and benchmarks scan.
    static ScanPlaces underHome(const QString &home);
};

// Tells a scan to stop early; it is looked at between files.
using CancelFlag = std::atomic<bool>;

// A file of a source read whole. Missing, not a regular file (a named pipe is
// recognised without being opened for reading), larger than `maxBytes`, or unreadable:
// no bytes and `error` says why, for the user.
struct SourceFile
{
    QByteArray bytes;
    QString error;
    bool missing = false;
};
SourceFile ReadSourceFile(const QString &path, qint64 maxBytes);

// A name from another program's files made fit for a list file: control characters
// (line breaks among them) become spaces, runs of blanks one space, and it is cut at
// 200 characters. Empty when nothing is left.
QString CleanGameName(const QString &name);
// True when the text may stand in a list file as it is (no line break, no NUL).
bool FitsListFile(const QString &text);

// The addresses a game is started through ("steam://rungameid/70",
// "lutris:rungameid/3", "heroic://launch/gog/1207"): its file when that is one, and
// its parameters that are one. Two games that name one address are one game.
QStringList GameAddresses(const QString &fileName, const QString &gameParams);

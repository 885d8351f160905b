#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

// Turns a file name as it stands in a list file (a game's program or working
// directory, an icon file, a category's list file) into the file on disk. The name
// itself is never changed: list files keep it as written, so that a catalogue copied
// back to Windows still works there.
//
// A name is first taken as written: absolute, or relative to the base directory, the
// directory of the list file that holds it. On Windows that is all. Elsewhere, when
// nothing exists under the name as written, it is read as Windows would read it:
//   - "\" separates components, like "/";
//   - a component that does not exist as written matches a name that differs from it
//     only in case; of several such names, the first in sorted order;
//   - "C:\..." and "c:/..." name a file on drive C of a Wine prefix, found through the
//     prefix's dosdevices links ("c:" -> "../drive_c"). The prefixes are tried in this
//     order: the one whose drive_c holds the base directory, WINEPREFIX, ~/.wine;
//   - "\\server\share\..." (a network share) names nothing.
//
// Typical use:
//   const QString file = ResolveStoredPath(game.FileName, list.ListDir);
//   if (!file.isEmpty()) ... // the file exists; `file` is its path on disk
class PathResolver
{
public:
    // Where the resolver looks for Wine prefixes, and whether it reads Windows names.
    struct Environment
    {
        bool windowsNames = false; // read names as Windows would when nothing else is found
        QString winePrefix;        // WINEPREFIX; empty when not set
        QString homeDir;           // ~/.wine lies here

        // This process's: Windows names everywhere but on Windows, WINEPREFIX and the
        // home directory as they are set now.
        static Environment fromProcess();
    };

    // With the process's environment.
    PathResolver();
    explicit PathResolver(Environment environment);
    ~PathResolver();
    PathResolver(const PathResolver &) = delete;
    PathResolver &operator=(const PathResolver &) = delete;

    const Environment &environment() const;

    // While caching, the resolver keeps what it learns of directories (their entries,
    // the prefixes and their drives) until clearCache(), so that the many names of one
    // read of the catalogue that share directories list each directory once. Without
    // caching (the default), every call looks at the disk afresh.
    void setCaching(bool on);
    void clearCache();

    // The longest name that can stand for a file: Windows takes no longer path, and
    // this system none of even a few thousand bytes. A longer name names nothing, so
    // that no name makes the resolver work long.
    static constexpr qsizetype MaxNameLength = 32767;

    // The file or directory that the name stands for, as an absolute, clean path; empty
    // when nothing exists there (and for an empty name or one longer than MaxNameLength). Relative
    // names resolve against `baseDir` (with or without a trailing separator; the current directory
    // when empty).
    QString existingPath(const QString &name, const QString &baseDir);
    // Where a file of that name is, or is to be created: the existing file, or else the
    // deepest directory on the name's way that exists followed by the rest of the name,
    // its "\" read as separators. Empty when the name can name nothing on this system
    // (a network share, a drive that no prefix has) and for an empty name or one longer
    // than MaxNameLength.
    QString targetPath(const QString &name, const QString &baseDir);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// One resolution with the process's environment and nothing cached: the file or
// directory on disk that a stored name stands for, relative names against `baseDir`
// (the ListDir of the entry's list); empty when nothing exists there.
QString ResolveStoredPath(const QString &name, const QString &baseDir);
// The same for a file about to be written: where it is or is to be created; empty
// when the name can name nothing on this system.
QString ResolveStoredTarget(const QString &name, const QString &baseDir);

// The parts of the resolver that need no file system, for tests.
namespace PathResolution {

// A name read as Windows reads it.
struct WindowsName
{
    enum class Root {
        Relative,      // "games\x.exe": against the base directory
        Rooted,        // "\games\x.exe": from the root
        Drive,         // "C:\games\x.exe", "c:/x", "C:"
        DriveRelative, // "C:games\x.exe": the current directory of a drive; not followed
        Network,       // "\\server\share\x.exe": not followed
    };
    Root root = Root::Relative;
    QChar drive; // lower case; for Drive and DriveRelative
    // Split at "\" and "/"; empty components and "." left out, ".." kept.
    QStringList components;

    bool operator==(const WindowsName &) const = default;
};
WindowsName parseWindowsName(QStringView name);

// The Wine prefix whose drive_c holds the directory ("/p/drive_c/games/" gives "/p"),
// judged by the names alone; empty when no component is "drive_c".
QString prefixOfDriveC(const QString &directory);

// Per system: the names in the directory ("." and ".." left out; empty when it cannot
// be read), whether a path exists (following links), and the environment's defaults.
QStringList listDirectory(const QString &path);
bool pathExists(const QString &path);
bool readsWindowsNames();

} // namespace PathResolution

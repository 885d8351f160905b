#pragma once

#include "platform/ShellLauncher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// How "open" is carried out on a desktop without the Windows shell: what to start, with
// which arguments, where. Deciding it needs a few facts about the disk and the
// installed programs, asked of a LaunchProbe; the decision itself is a pure function.

// What the decision may ask about the disk and the installed programs.
class LaunchProbe
{
public:
    struct FileFacts
    {
        bool exists = false;
        bool isDirectory = false;
        bool isExecutable = false; // the user may execute it
        // A pipe, socket or device: never read, never started (reading a pipe could
        // wait for ever).
        bool isSpecial = false;
        QByteArray head; // the file's first bytes (at least four when it has them)
    };

    virtual ~LaunchProbe() = default;
    // Where a stored program file or directory is: ResolveLaunchPath.
    virtual QString resolve(const QString &name, const QString &baseDirectory) const = 0;
    virtual FileFacts file(const QString &path) const = 0;
    // The start of a desktop entry (at most MaxDesktopEntrySize bytes).
    virtual QByteArray desktopEntry(const QString &path) const = 0;
    // The full path of a program found on PATH; empty when there is none.
    virtual QString findExecutable(const QString &name) const = 0;
    // The user's home directory: where a program without a folder of its own starts.
    virtual QString homeDirectory() const = 0;
};

struct LaunchPlan
{
    enum class Kind {
        Nothing,        // nothing to start: no file, a missing one, no Wine, no Exec
        Directory,      // shown in the desktop's file browser
        NativeProgram,  // started directly
        WindowsProgram, // started through Wine
        DesktopEntry,   // its Exec line started directly
        Url,            // an address with a scheme, handed to the desktop's opener
        Document,       // any other file, handed to the desktop's opener
    };

    Kind kind = Kind::Nothing;
    // The program to start with its arguments. Empty for a directory, an address or a
    // document when the desktop has no opener program: `target` then goes to the
    // desktop services of the toolkit.
    QString program;
    QStringList arguments;
    QString workingDirectory; // never empty when something is started
    QString winePrefix;       // set as WINEPREFIX when not empty
    QString target;           // what the opener opens: an address or a local path
    // Nothing: why, in a sentence for the user that names the file.
    QString failure;
};

// The decision for one request. Only the verb "open" (or none) is carried out.
// - An empty file, or a pipe, socket or device: nothing.
// - A file found on disk (found by the probe's resolve):
//   - a directory: the opener shows it;
//   - a .desktop file: its Exec line (ExpandExecLine) with the parameter text's words
//     as its files, appended when the line has no code for files; Path, when it is a
//     directory, is the working directory, else the request's. A Type=Link entry opens
//     its URL; a hidden entry, one whose TryExec program is missing, one without an
//     Exec program or whose program is not found: nothing;
//   - an executable ELF program or an executable script starting with "#!": started
//     with the parameter text split by SplitShellWords;
//   - a Windows program (.exe .com .bat .cmd .msi, or a file starting with "MZ"):
//     Wine, found on PATH, starts it (an installer through "msiexec /i") with the
//     parameter text split by SplitWindowsArguments; when the file lies inside a Wine
//     prefix (a folder holding drive_c and system.reg), that prefix is the
//     WINEPREFIX. Without Wine: nothing;
//   - anything else: the opener opens it.
// - Not on disk: an address with a scheme (two letters or more, then ':') goes to the
//   opener; a Windows program named by a Windows path (C:\..., \\server\...) goes to
//   Wine as it stands, for Wine to find in its prefix; anything else: nothing.
// The working directory is the request's directory, found like the file. When one is
// named but is not a directory on disk, nothing starts: a game is never started in a
// folder that the user did not choose. When none is named (absent or empty): the
// desktop entry's Path, else the folder of the file when it is on disk (a directory
// itself), else the user's home directory; never the launcher's own.
// Nothing comes with its `failure`.
LaunchPlan PlanLaunch(const ShellLauncher::Request &request, const LaunchProbe &probe);

// Where a program file or working directory named by a catalogue entry is: the file or
// directory on disk that the stored name stands for, found as the catalogue's reader
// finds names (relative to `baseDirectory`, the directory of the entry's list file;
// names written on Windows read as Windows reads them, drive letters through a Wine
// prefix: platform/PathResolver.h). When nothing is there, AbsoluteLaunchPath.
// Addresses with a scheme and empty names stand as they are.
QString ResolveLaunchPath(const QString &name, const QString &baseDirectory);
// The name as it stands when it is absolute, a Windows path (for Wine to find) or an
// address; a relative name made absolute against `baseDirectory`, or against the
// process's current directory when that is empty, since a program started in another
// working directory would look for it there. Empty stays empty.
QString AbsoluteLaunchPath(const QString &name, const QString &baseDirectory);

// "C:\...", "C:/...", "\\server\share..." : a path that only Windows (or Wine) knows.
bool IsWindowsPath(const QString &name);
// An address with a scheme of two characters or more: "steam://rungameid/1", "https://...".
bool IsAddressWithScheme(const QString &name);

// The Wine prefix that `path` lies in: the nearest folder above it holding a drive_c
// folder and a system.reg file; empty when there is none.
QString FindWinePrefix(const QString &path, const LaunchProbe &probe);

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Desktop entries (.desktop files), the launchers of Linux desktops, as the
// freedesktop.org Desktop Entry format describes them: the keys of the
// [Desktop Entry] group that Kelvaro uses, and the Exec line turned into a program and
// its arguments without a shell.

struct DesktopEntry
{
    bool valid = false; // the data held a [Desktop Entry] group
    QString type;       // "Application", "Link", "Directory", ...
    QString name;       // in the user's language when the entry has it
    QString comment;    // likewise
    QString exec;       // string escapes undone; its quoting and field codes are kept
    QString tryExec;
    QString path;           // the working directory of the program
    QString icon;           // an absolute file name or the name of a theme icon
    QString url;            // the address of a Type=Link entry
    QStringList categories; // the Categories list ("Game", "ActionGame", ...)
    bool hidden = false;
    bool noDisplay = false; // exists, but is not shown in menus
    bool terminal = false;
};

// At most this much of a file is read; real entries are a few kilobytes.
inline constexpr qsizetype MaxDesktopEntrySize = 1 << 20;

// Reads an entry from the bytes of its file (UTF-8; the part beyond
// MaxDesktopEntrySize is ignored). Only the first [Desktop Entry] group counts, and in
// it the first line of each key. Blanks around "=" are ignored; lines starting with '#'
// are comments; a line break may be LF or CR LF.
//
// `locale` is the user's locale as POSIX writes it (lang_COUNTRY.ENCODING@MODIFIER,
// each part but lang optional). Name and Comment take the value of the best matching
// localized key: Name[lang_COUNTRY@MODIFIER], Name[lang_COUNTRY], Name[lang@MODIFIER],
// Name[lang], then Name.
DesktopEntry ParseDesktopEntry(QByteArrayView data, const QString &locale = {});

// The user's locale for localized keys: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty, otherwise the system locale's name.
QString DesktopEntryLocale();

// Undoes the escapes of a string value: \s \n \t \r and \\. Any other backslash is
// kept with the character after it, so the Exec line's own quoting survives.
QString UnescapeDesktopString(QStringView value);

// What the field codes of an Exec line stand for.
struct ExecFields
{
    QStringList files;      // %f and %u: the first; %F and %U: all of them
    QString location;       // %k: the entry's own file
    bool filesUsed = false; // set when the line has a code for files
};

// The Exec line as the program followed by its arguments: split by the quoting rules
// (SplitShellWords, which the format's double quotes and backslashes follow), then
// each argument's field codes expanded:
// - an argument that is just %f, %u, %F or %U becomes that many arguments (none when
//   there are no files); just %i becomes "--icon" and the Icon value (nothing without
//   an icon);
// - inside an argument, %% is %, %c the Name, %k the location, %f and %u the first
//   file, %i the Icon value;
// - any other code (the deprecated %d %D %n %N %v %m among them) is removed, and an
//   argument made only of such codes goes with it.
// The arguments that follow a code are never lost. Empty when the line names no
// program.
QStringList ExpandExecLine(const DesktopEntry &entry, ExecFields &fields);

// The fields of a shortcut made from the entry, as a shortcut reader hands them on.
struct DesktopEntryLink
{
    QString path;             // the program (found on PATH when named bare), or a Link's URL
    QString arguments;        // the rest of the Exec line, quoted so SplitShellWords splits it back
    QString description;      // Comment
    QString workingDirectory; // Path
    QString iconPath;         // Icon
    int iconIndex = 0;
};

// `location` is the entry's file (for %k); `findExecutable` finds a bare program name
// on PATH and gives an empty text when it is not there (the name then stays as it is).
// An entry that starts no program (no Exec, a Link without URL) gives empty fields
// but its description and icon.
DesktopEntryLink
DesktopEntryLinkFields(const DesktopEntry &entry, const QString &location,
                       const std::function<QString(const QString &)> &findExecutable);

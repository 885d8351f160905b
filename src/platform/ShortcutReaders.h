#pragma once

#include "platform/Shortcut.h"

#include <QStringView>

#include <span>

// The readers behind ResolveShortcut, one per kind of shortcut file. Each raises
// KelvaroError when the file cannot be read.
namespace ShortcutReaders {

// `title` receives the name the shortcut gives its target for the user, when it has
// one (a desktop entry's Name); it is left as it is otherwise.
using Reader = void (*)(const QString &file, TLinkInfoW &info, QString &title);

struct ReaderForExtension
{
    QStringView extension; // from the last dot of the file name on, dot included
    Reader read;
};

// The kinds of shortcut this system reads, by the exact, case-sensitive extension of
// their names: Windows shortcuts everywhere, desktop entries where the desktop uses
// them (one table per platform).
std::span<const ReaderForExtension> readersByExtension();

// Windows shortcuts: the shell's link object on Windows, our own reader elsewhere.
// They give no title: the shortcut's file name is the name of its target.
void readShellLink(const QString &file, TLinkInfoW &info);
void readWindowsShortcut(const QString &file, TLinkInfoW &info, QString &title);

// Desktop entries (".desktop"): see DesktopEntryShortcut.h.
void readDesktopEntry(const QString &file, TLinkInfoW &info, QString &title);

// The reader for a file, chosen by the exact, case-sensitive extension of its name;
// Windows shortcuts for any name no other reader claims.
Reader readerFor(const QString &file);

} // namespace ShortcutReaders

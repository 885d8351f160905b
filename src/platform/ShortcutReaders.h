#pragma once

#include "platform/Shortcut.h"

// The readers behind ResolveShortcut, one per kind of shortcut file. Each raises
// KelvaroError when the file cannot be read.
namespace ShortcutReaders {

using Reader = void (*)(const QString &file, TLinkInfoW &info);

// Windows shortcuts: the shell's link object on Windows, our own reader elsewhere.
void readShellLink(const QString &file, TLinkInfoW &info);

// The reader for a file, chosen by the exact, case-sensitive extension of its name;
// Windows shortcuts for any name no other reader claims.
Reader readerFor(const QString &file);

} // namespace ShortcutReaders

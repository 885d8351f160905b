#pragma once

#include "platform/Shortcut.h"

#include <QString>

// Windows shortcuts found inside a Wine prefix name their files by the prefix's drive
// letters ("C:\Games\Foo\foo.exe"); on this system those files lie below the prefix.

// The Wine prefix that holds the file: a folder holding both "drive_c" and
// "dosdevices" of which the file lies on drive C (directly or through the prefix's
// drive links) or in the folder itself. Empty when there is none.
QString WinePrefixOf(const QString &file);

// Gives Path, WorkingDirectory and IconPath that are written with a drive letter as
// the files of this system that the prefix's drives (its dosdevices links) hold, each
// only where that file or folder exists; the case of the names need not match. Any
// other text, and one whose file is not there, stays as it is: the launcher hands
// such a target to Wine as written.
void MapThroughWinePrefix(TLinkInfoW &info, const QString &prefix);

#pragma once

#include <QString>

class TGameList;

// The file or directory on disk that a name stored in an entry of `list` stands for:
// the game's program file, its working directory, an icon file. Relative names
// resolve against the directory of the list's file (its ListDir), wherever the
// program was started from; names written on Windows are read as Windows reads them
// (platform/PathResolver.h). Empty when nothing exists there. The stored name itself
// is what the user sees and what the list file keeps.
QString ResolveEntryPath(const QString &storedName, const TGameList &list);

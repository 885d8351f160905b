#pragma once

#include <QString>

// The program that a bare name (no directory) stands for, as a shell finds it: the first
// executable regular file of that name in the folders of PATH. Empty when there is none,
// and for a name that holds a directory. On Windows, the names of PATHEXT count too.
//
// Asks the disk directly, one status request per folder: a desktop entry names its
// program this way, and reading one must stay cheap.
QString FindProgramOnPath(const QString &name);

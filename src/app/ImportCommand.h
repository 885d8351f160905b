#pragma once

#include <QStringList>

// `kelvaro --import-installed[=SOURCE,...]`: imports the installed games of the named
// sources (all without a list) into one category per source in the root list, with no
// window. Prints one line per source ("Steam: 12 found, 3 added") and one per source
// that could not be read whole. Exit codes: 0 imported (or nothing new), 1 the
// catalogue could not be read or saved (no list file changed), or another Kelvaro
// runs (nothing changed), 2 a source word that names no source.
int RunImportInstalled(int argc, char *argv[], const QStringList &sourceWords);

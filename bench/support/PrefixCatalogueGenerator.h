#pragma once

#include <QString>

// Writes a synthetic catalogue whose games are installed in a Wine prefix, in one of
// two forms that name the same files: as written on this system (absolute paths in
// their own case, "/" separators) or as written on Windows (drive letters, "\"
// separators, every name in upper case). The prefix is shared: its game files are
// written once.
struct PrefixCatalogue
{
    QString rootFile; // "<directory>/Kelvaro.ini"
    int games = 0;
    int listFiles = 0;
};

enum class NameForm { ThisSystem, Windows };

// Creates the prefix (dosdevices/c: -> ../drive_c) with one empty program file per game
// under drive_c/Games, 100 games to a directory, unless it exists already.
void GeneratePrefixGames(const QString &prefix, int games);

// Writes the catalogue of `games` games into `directory`: the root list with a few
// games and top-level categories, each holding sub-categories of 200 games; the list
// files of the categories in the sub-directory "Lists".
PrefixCatalogue GeneratePrefixCatalogue(const QString &directory, const QString &prefix, int games,
                                        NameForm form);

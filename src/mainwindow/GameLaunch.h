#pragma once

#include "platform/ShellLauncher.h"

#include <QString>

class Prompter;
class QObject;
class TGame;
class TGameList;

// What the main window's launch commands hand to the ShellLauncher and show.

// The parameter text of a start: the game's fixed parameters, one blank when they are
// not empty, then the extra text exactly as typed ("-a" and "" give "-a ").
QString LaunchParameterText(const QString &gameParams, const QString &extra);

// Starting the game: "open" its program file with the parameter text in its working
// directory, in a normal window. Relative names are found in the directory of `list`,
// the list that holds the game (none: the current directory).
ShellLauncher::Request GameStartRequest(QObject *owner, const TGame &game, const TGameList *list,
                                        const QString &extra);

// Opening the game's working directory: no parameters and no directory at all.
ShellLauncher::Request GameDirectoryRequest(QObject *owner, const TGame &game,
                                            const TGameList *list);

// Hands the request to the launcher; when nothing could be started and the platform
// has not said so itself, a box owned by the request's owner, caption "Error", tells
// why (naming the file): a start that fails is never silent.
void LaunchOrTell(ShellLauncher &launcher, Prompter &prompter,
                  const ShellLauncher::Request &request);

// The text of the "Game Info" box: four lines, each a label, tabs and a field of the
// game, ended by a line feed and a carriage return.
QString GameInfoText(const TGame &game);

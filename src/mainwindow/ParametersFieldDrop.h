#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;

// The text that dropped files put into a parameters field: their paths, one blank
// apart, each in double quotes when it holds a blank, so that the program started with
// the parameters gets each path as one argument.
QString DroppedPathsText(const QStringList &paths);

// Makes `field` take drops of local files: their paths (DroppedPathsText) are inserted
// where the drop lands, taken as a copy (the source keeps its files, never a move). Any
// other drop - text, web addresses, files of a remote share - is refused there.
void AcceptPathDrops(QLineEdit &field);

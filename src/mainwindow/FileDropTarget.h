#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

// The local files that a drag carries, as paths of this system in the drag's order
// (a trailing separator of a folder removed); nullopt when it carries anything else
// too or instead (text, a web address, a file of a remote share that has no local
// path), or nothing.
std::optional<QStringList> DraggedLocalFiles(const QMimeData *data);

// How dropped files are taken: as a copy, or as a link when the source offers only
// that; never as a move, after which the source would delete what was dropped.
// Qt::IgnoreAction when the source offers neither.
Qt::DropAction FileDropAction(Qt::DropActions possible);

// Answers a drag entering or moving over a target of local files: accepted with
// FileDropAction when it carries only local files, refused otherwise. True when
// accepted.
bool AnswerFileDrag(QDragMoveEvent &drag);

// Answers a drop on a target of local files: its files when it carries only local files
// (the drop accepted with FileDropAction), nullopt when it is refused.
std::optional<QStringList> TakeFileDrop(QDropEvent &drop);

// Makes a widget take drops of local files: a drag that carries only local files is
// accepted while it moves over the widget or its children, any other drag is refused
// there, and a drop hands the files on through filesDropped. The signal is sent once
// the drop has been answered (from the event loop), so that whatever is done with the
// files - message boxes included - never holds up the program that the files came from.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    // Accepts drops on `widget` and lives as long as it.
    explicit FileDropTarget(QWidget *widget);

Q_SIGNALS:
    void filesDropped(const QStringList &files);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

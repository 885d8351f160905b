#include "mainwindow/FileDropTarget.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

std::optional<QStringList> DraggedLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return std::nullopt;
    QStringList files;
    files.reserve(urls.size());
    for (const QUrl &url : urls) {
        // A file of a share ("file://server/share/x") has a local path on Windows only.
        const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
        if (local.isEmpty())
            return std::nullopt;
        files.append(QDir::toNativeSeparators(QDir::cleanPath(local)));
    }
    return files;
}

Qt::DropAction FileDropAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

FileDropTarget::FileDropTarget(QWidget *widget) : QObject(widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool AnswerFileDrag(QDragMoveEvent &drag)
{
    const Qt::DropAction action = FileDropAction(drag.possibleActions());
    if (action == Qt::IgnoreAction || !DraggedLocalFiles(drag.mimeData())) {
        drag.ignore();
        return false;
    }
    drag.setDropAction(action);
    drag.accept();
    return true;
}

std::optional<QStringList> TakeFileDrop(QDropEvent &drop)
{
    const Qt::DropAction action = FileDropAction(drop.possibleActions());
    std::optional<QStringList> files = DraggedLocalFiles(drop.mimeData());
    if (action == Qt::IgnoreAction || !files) {
        drop.ignore();
        return std::nullopt;
    }
    drop.setDropAction(action);
    drop.accept();
    return files;
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        AnswerFileDrag(*static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        if (std::optional<QStringList> files = TakeFileDrop(*static_cast<QDropEvent *>(event))) {
            QMetaObject::invokeMethod(
                this, [this, files = std::move(*files)] { Q_EMIT filesDropped(files); },
                Qt::QueuedConnection);
        }
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

#include "mainwindow/ParametersFieldDrop.h"

#include "mainwindow/FileDropTarget.h"

#include <QDropEvent>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class PathDropFilter : public QObject
{
public:
    explicit PathDropFilter(QLineEdit &field) : QObject(&field), m_field(field)
    {
        field.setAcceptDrops(true);
        field.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // The cursor follows the pointer, showing where the paths will go.
            if (AnswerFileDrag(*drag))
                m_field.setCursorPosition(m_field.cursorPositionAt(drag->position().toPoint()));
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (const std::optional<QStringList> files = TakeFileDrop(*drop)) {
                m_field.deselect();
                m_field.setCursorPosition(m_field.cursorPositionAt(drop->position().toPoint()));
                m_field.insert(DroppedPathsText(*files));
                m_field.setFocus(Qt::MouseFocusReason);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    QLineEdit &m_field;
};

} // namespace

QString DroppedPathsText(const QStringList &paths)
{
    QStringList words;
    words.reserve(paths.size());
    for (const QString &path : paths) {
        const bool blank =
            std::any_of(path.begin(), path.end(), [](QChar c) { return c.isSpace(); });
        words.append(blank ? u'"' + path + u'"' : path);
    }
    return words.join(u' ');
}

void AcceptPathDrops(QLineEdit &field)
{
    new PathDropFilter(field);
}

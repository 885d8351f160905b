#include "widgets/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr Qt::WindowStates SpecialStates =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

QRect AvailableArea(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Kept with each placed window: applies the rule before the window is mapped and
// remembers the normal rectangle from what the window system reports.
class WindowPlaceKeeper : public QObject
{
public:
    WindowPlaceKeeper(QWidget &window, WindowPlacement placement)
        : QObject(&window), m_window(window), m_placement(placement)
    {
        window.installEventFilter(this);
    }

    static WindowPlaceKeeper *of(const QWidget &window)
    {
        for (QObject *child : window.children())
            if (auto *keeper = dynamic_cast<WindowPlaceKeeper *>(child))
                return keeper;
        return nullptr;
    }

    static WindowPlaceKeeper &ensure(QWidget &window)
    {
        if (WindowPlaceKeeper *keeper = of(window))
            return *keeper;
        return *new WindowPlaceKeeper(window, WindowPlacement::Kept);
    }

    void setPlacement(WindowPlacement placement) { m_placement = placement; }

    QRect normalRect() const
    {
        // A shown window in the normal state is where it is now; otherwise it returns to
        // the rectangle kept for it.
        if (m_normal.isValid() && !shownNormal())
            return m_normal;
        return m_window.geometry();
    }

    void setNormalRect(const QRect &rect)
    {
        m_normal = rect;
        m_previous = QRect();
        // A window in another state keeps the rectangle for its return; a hidden one is
        // given it now, so that the window manager meets it there when it is mapped.
        if (!(m_window.windowState() & SpecialStates) || !m_window.isVisible())
            m_window.setGeometry(rect);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_maximiseWhenExposed && watched == m_window.windowHandle() &&
            event->type() == QEvent::Expose && m_window.windowHandle()->isExposed()) {
            maximiseOnceExposed(m_window.windowHandle());
            return false;
        }
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped; a window restored by the window system
            // (from minimised) is not shown anew.
            if (!event->spontaneous())
                place();
            break;
        case QEvent::WindowStateChange:
            // Maximised or minimised by the program: the window is still where it was,
            // and the window system reports the move later.
            if (!event->spontaneous()) {
                if (m_window.isVisible() &&
                    !(static_cast<QWindowStateChangeEvent *>(event)->oldState() & SpecialStates)) {
                    keep(m_window.geometry());
                    m_previous = QRect();
                }
                break;
            }
            Q_FALLTHROUGH();
        case QEvent::Move:
        case QEvent::Resize:
            record();
            // Again after the events that came with this one: a window maximised by the
            // window manager is resized before its state is reported.
            recordLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        const QRect available = AvailableArea(m_window);
        switch (m_placement) {
        case WindowPlacement::CentredAlways:
            m_window.setGeometry(CentredWindowRect(m_window.size(), available));
            return;
        case WindowPlacement::CentredFirst:
            if (!m_normal.isValid())
                m_normal = CentredWindowRect(m_window.size(), available);
            break;
        case WindowPlacement::TopLeftFirst:
            // Placed when the rule was set (see SetWindowPlacement) until the window
            // manager has reported where it put the window.
            break;
        case WindowPlacement::Kept:
            break;
        }
        // The window system is handed the normal rectangle before the window is mapped,
        // also when the window comes up maximised or minimised.
        if (m_normal.isValid())
            m_window.setGeometry(m_normal);
        // A window mapped maximised has no other rectangle for the window manager to
        // return to (icewm keeps the maximised one, Qt makes a new window as large as
        // the screen): it is mapped in its normal rectangle and maximised once it is on
        // the screen, as a user would maximise it.
        const Qt::WindowStates state = m_window.windowState();
        if ((state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized) &&
            m_window.windowHandle()) {
            m_window.setWindowState(state & ~Qt::WindowMaximized);
            if (m_normal.isValid())
                m_window.setGeometry(m_normal);
            m_maximiseWhenExposed = true;
            m_window.windowHandle()->installEventFilter(this);
        }
    }

    void maximiseOnceExposed(QWindow *handle)
    {
        handle->removeEventFilter(this);
        m_maximiseWhenExposed = false;
        QTimer::singleShot(0, this, [this] {
            if (m_window.isVisible())
                m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
        });
    }

    void recordLater()
    {
        if (m_recordPending)
            return;
        m_recordPending = true;
        QTimer::singleShot(0, this, [this] {
            m_recordPending = false;
            record();
        });
    }

    bool shownNormal() const
    {
        return m_window.isVisible() && !(m_window.windowState() & SpecialStates) &&
               !MaximisedByWindowManager(m_window);
    }

    void keep(const QRect &normal)
    {
        if (normal != m_normal) {
            m_previous = m_normal;
            m_normal = normal;
        }
    }

    // Qt's geometry of the window is the one the window system reports (see
    // InstallWindowPlaceReader), or the one just asked for until the report comes.
    void record()
    {
        const QRect now = m_window.geometry();
        if (shownNormal()) {
            keep(now);
        } else if (m_window.isVisible() && now == m_normal && m_previous.isValid()) {
            // Taken while the window was being maximised: the rectangle before it is
            // the normal one.
            m_normal = m_previous;
        }
    }

    QWidget &m_window;
    WindowPlacement m_placement;
    QRect m_normal;
    QRect m_previous;
    bool m_recordPending = false;
    bool m_maximiseWhenExposed = false;
};

} // namespace

void SetWindowPlacement(QWidget &window, WindowPlacement placement)
{
    WindowPlaceKeeper::ensure(window).setPlacement(placement);
    if (placement == WindowPlacement::TopLeftFirst) {
        // The frame's corner at the screen's: a position that includes the frame, which
        // the window manager adds when it first maps the window. Given before the
        // window is shown, so that no placement of the dialog's own replaces it.
        window.move(AvailableArea(window).topLeft());
    }
}

QRect NormalWindowRect(const QWidget &window)
{
    if (const WindowPlaceKeeper *keeper = WindowPlaceKeeper::of(window))
        return keeper->normalRect();
    return window.geometry();
}

void SetNormalWindowRect(QWidget &window, const QRect &rect)
{
    WindowPlaceKeeper::ensure(window).setNormalRect(rect);
}

QRect CentredWindowRect(const QSize &size, const QRect &available)
{
    const int left = available.left() + std::max(0, (available.width() - size.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - size.height()) / 2);
    return QRect(QPoint(left, top), size);
}

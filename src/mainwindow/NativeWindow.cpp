#include "mainwindow/NativeWindow.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char TaskbarProperty[] = "kelvaroTaskbarButton";
constexpr char IconicProperty[] = "kelvaroShowIconic";
constexpr char KeeperProperty[] = "kelvaroNativeWindowKeeper";

// Makes the window's choices again just before the window is mapped: Qt sends the
// show event before it asks the window system to show the window.
class NativeWindowKeeper : public QObject
{
public:
    explicit NativeWindowKeeper(QWidget *window) : QObject(window) {}

    static void ensure(QWidget &window)
    {
        if (window.property(KeeperProperty).toBool())
            return;
        window.setProperty(KeeperProperty, true);
        window.installEventFilter(new NativeWindowKeeper(&window));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *window = static_cast<QWidget *>(watched);
            ApplyTaskbarButton(*window, HasTaskbarButton(*window));
            // An iconic start holds for one showing only.
            const bool iconic = window->property(IconicProperty).toBool();
            window->setProperty(IconicProperty, false);
            if (!iconic)
                SetInitialStateIconic(*window, false);
        }
        return false;
    }
};

} // namespace

void SetTaskbarButton(QWidget &window, bool shown)
{
    NativeWindowKeeper::ensure(window);
    window.setProperty(TaskbarProperty, shown);
    ApplyTaskbarButton(window, shown);
}

bool HasTaskbarButton(const QWidget &window)
{
    const QVariant choice = window.property(TaskbarProperty);
    return !choice.isValid() || choice.toBool();
}

void ShowMinimized(QWidget &window)
{
    NativeWindowKeeper::ensure(window);
    if (SetInitialStateIconic(window, true)) {
        window.setProperty(IconicProperty, true);
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    } else {
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
    }
    window.show();
}

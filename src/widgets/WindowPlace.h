#pragma once

#include <QRect>

class QApplication;
class QWidget;

// Where every top-level window of Kelvaro is placed and how its place is read back.
// All places are those of the window's area inside the window manager's frame (its
// client area): the frame is the window manager's and is not known before the window
// manager has framed the window, so a place that counted it would move the window by
// the frame at one showing and not at another.

enum class WindowPlacement {
    // Where it was last: the rectangle last set by SetNormalWindowRect or the one the
    // window manager last reported while the window was normal (moved by the user).
    // At the first showing without either, where the window system puts it.
    Kept,
    // Centred on its screen at the first showing, then kept.
    CentredFirst,
    // At the top-left corner of its screen (the frame's corner) at the first showing,
    // then kept.
    TopLeftFirst,
    // Centred on its screen at every showing.
    CentredAlways,
};

// Makes the window follow the rule each time it is shown (and keeps track of its
// normal rectangle). Called once, when the window is made.
void SetWindowPlacement(QWidget &window, WindowPlacement placement);

// The window's normal rectangle: neither minimised nor maximised. While the window is
// maximised or minimised it is the one it had before (the one it returns to).
QRect NormalWindowRect(const QWidget &window);
// Sets the normal rectangle: the window takes it at once unless it is maximised,
// minimised or full screen, and is shown in it (or returns to it) otherwise.
void SetNormalWindowRect(QWidget &window, const QRect &rect);

// The rectangle of a window area of `size` centred in `available` (a screen's
// available area); a window larger than it starts at its top left.
QRect CentredWindowRect(const QSize &size, const QRect &available);

// ---- The window system's part (WindowPlace_*.cpp) ----

// Has Qt learn windows' places from the window system itself rather than from what
// the window manager reports. Called once, after the application object is made.
void InstallWindowPlaceReader(QApplication &application);
// The window manager holds the window maximised or full screen (asked of the window
// system where Qt may learn it late); Qt's own state elsewhere.
bool MaximisedByWindowManager(const QWidget &window);

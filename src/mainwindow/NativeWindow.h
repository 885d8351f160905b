#pragma once

class QWidget;

// What the main window asks of the window system beyond Qt's own means.

// Whether a top-level window has a button of its own on the taskbar. The choice is
// kept with the window and made again each time the window is shown, since window
// managers forget it when a window is hidden.
void SetTaskbarButton(QWidget &window, bool shown);
// The choice last made for the window; true when none was made.
bool HasTaskbarButton(const QWidget &window);

// Shows a hidden top-level window minimised from the start. Qt's X11 back end maps a
// window whose state is minimised as a normal one; there the window manager is asked
// for an iconic start instead, and Qt learns the minimised state from it.
void ShowMinimized(QWidget &window);

// ---- The window system's parts (NativeWindow_*.cpp) ----

// Gives the window's native window its taskbar button or takes it away (a mapped
// window at once, an unmapped one when it is mapped next). Does nothing where the
// window system has no taskbar to speak to.
void ApplyTaskbarButton(QWidget &window, bool shown);
// Makes the window start iconic (or normal) when it is mapped next. False where the
// window system takes the window's minimised state as it is: the caller sets it.
bool SetInitialStateIconic(QWidget &window, bool iconic);

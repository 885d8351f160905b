#include "mainwindow/NativeWindow.h"

#include <QWidget>

#include <qt_windows.h>

// A top-level window of its own has a taskbar button; a tool window has none. The
// window is hidden while its style changes so that the taskbar takes the change at
// once.
void ApplyTaskbarButton(QWidget &window, bool shown)
{
    if (!window.isWindow())
        return;
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR before = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    LONG_PTR after = before;
    if (shown)
        after = (after | WS_EX_APPWINDOW) & ~LONG_PTR(WS_EX_TOOLWINDOW);
    else
        after = (after & ~LONG_PTR(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
    if (after == before)
        return;
    const bool visible = IsWindowVisible(handle) != FALSE;
    if (visible)
        ShowWindow(handle, SW_HIDE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, after);
    if (visible)
        ShowWindow(handle, SW_SHOWNA);
}

bool SetInitialStateIconic(QWidget &, bool)
{
    // Qt shows a window whose state is minimised as a minimised one.
    return false;
}

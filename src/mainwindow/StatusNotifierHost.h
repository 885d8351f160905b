#pragma once

// Whether Qt shows the notification-area icon as a status-notifier item (KDE Plasma,
// GNOME with the AppIndicator extension, Xfce's status tray, ...) rather than in an
// X11 system tray. Such hosts report the primary click on the icon as an activation,
// never as a double click. Qt decides once, when the first icon is made: it takes the
// status-notifier way when a status-notifier watcher with a host is on the session bus
// and the platform is the desktop's (X11 or Wayland). The answer is the same decision,
// taken when asked: ask before the icon is made.
bool StatusNotifierHostInUse();

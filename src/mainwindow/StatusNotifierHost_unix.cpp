#include "mainwindow/StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

bool StatusNotifierHostInUse()
{
    // Only the desktop platforms' themes make status-notifier icons (not offscreen).
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb" && !platform.startsWith(u"wayland"))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
    const QDBusConnectionInterface *names = bus.interface();
    if (!names || !names->isServiceRegistered(watcher))
        return false;
    QDBusInterface host(watcher, u"/StatusNotifierWatcher"_s, watcher, bus);
    return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
}

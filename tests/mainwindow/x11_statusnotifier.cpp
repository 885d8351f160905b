// The notification-area icon on a desktop that shows status-notifier items (KDE Plasma,
// GNOME with the AppIndicator extension, Xfce): a host of its own on a private session
// bus registers the icon, clicks it as such a desktop does, and the window comes back.
// Runs on X11 (the offscreen platform never makes status-notifier icons), started by
// CTest through dbus-run-session; skipped without a session bus or X11.
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/NotificationIcon.h"
#include "mainwindow/StatusNotifierHost.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString WatcherName = u"org.kde.StatusNotifierWatcher"_s;

// The watcher and host of a status-notifier desktop, on a connection and in a thread of
// its own, so that the program's blocking questions to it are answered while the test
// thread waits.
class FakeStatusNotifierHost : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

    // The item's service and object path.
    std::pair<QString, QString> item() const
    {
        QMutexLocker lock(&m_mutex);
        return m_item;
    }

    // In the host's thread.
    bool start()
    {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"kelvaro-host"_s);
        return m_bus.isConnected() &&
               m_bus.registerObject(u"/StatusNotifierWatcher"_s, this,
                                    QDBusConnection::ExportScriptableContents |
                                        QDBusConnection::ExportAllProperties) &&
               m_bus.registerService(WatcherName);
    }

    void stop()
    {
        m_bus.unregisterService(WatcherName);
        m_bus.unregisterObject(u"/StatusNotifierWatcher"_s);
        QDBusConnection::disconnectFromBus(u"kelvaro-host"_s);
    }

    // What the desktop sends when the icon is clicked: "Activate" for the primary
    // button, "ContextMenu" for the secondary one.
    void click(const QString &method)
    {
        const auto [service, path] = item();
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, u"org.kde.StatusNotifierItem"_s, method);
        call << 100 << 100;
        m_bus.send(call);
    }

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service,
                                                 const QDBusMessage &message)
    {
        // An item names its service, or its object path on the caller's connection.
        QMutexLocker lock(&m_mutex);
        m_item = service.startsWith(u'/') ? std::pair{message.service(), service}
                                          : std::pair{service, u"/StatusNotifierItem"_s};
        m_items.append(m_item.first + m_item.second);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex m_mutex;
    QStringList m_items;
    std::pair<QString, QString> m_item;
    QDBusConnection m_bus{QString()};
};

} // namespace

class TestStatusNotifier : public QObject
{
    Q_OBJECT

private:
    QThread m_thread;
    FakeStatusNotifierHost *m_host = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the X11 platform (run through scripts/run-under-x11)");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus (run through dbus-run-session)");
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(WatcherName));
        m_host = new FakeStatusNotifierHost;
        m_host->moveToThread(&m_thread);
        m_thread.start();
        bool started = false;
        QMetaObject::invokeMethod(
            m_host, [&] { started = m_host->start(); }, Qt::BlockingQueuedConnection);
        QVERIFY(started);
    }

    void cleanupTestCase()
    {
        if (!m_host)
            return;
        // Freed in its own thread, where its bus connection relays its signals.
        QMetaObject::invokeMethod(
            m_host,
            [this] {
                m_host->stop();
                delete m_host;
            },
            Qt::BlockingQueuedConnection);
        m_host = nullptr;
        m_thread.quit();
        m_thread.wait();
    }

    // The window in the notification area comes back with the host's primary click, as
    // with a double click in an X11 tray; the secondary click opens the menu.
    void primaryClickRestores()
    {
        QVERIFY(StatusNotifierHostInUse());
        QTemporaryDir dir;
        FakePrompter prompter;
        FakeShellLauncher launcher;
        TKVMainForm form(
            prompter, launcher,
            TKVMainForm::Setup{QDir::toNativeSeparators(dir.path() + u'/'), std::nullopt});
        QVERIFY(form.TrayIcon->activationRestores());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.MenuMintotrayClick();
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.TrayIcon->isShown());
        // Qt made a status-notifier item of the icon: the host has it.
        QTRY_COMPARE(m_host->items().size(), 1);

        m_host->click(u"ContextMenu"_s);
        QTRY_VERIFY(form.TrayMenu->isVisible());
        QVERIFY(form.TrayRestore->isVisible());
        form.TrayMenu->hide();
        QVERIFY(!form.isVisible());

        m_host->click(u"Activate"_s);
        QTRY_VERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        QVERIFY(!form.TrayRestore->isVisible());
        QVERIFY(prompter.records.isEmpty());
    }
};

KELVARO_TEST_MAIN(TestStatusNotifier)
#include "x11_statusnotifier.moc"

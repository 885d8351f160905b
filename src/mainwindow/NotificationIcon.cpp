#include "mainwindow/NotificationIcon.h"

#include "mainwindow/StatusNotifierHost.h"

#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace Qt::StringLiterals;

TNotificationIcon::TNotificationIcon(std::function<bool()> available, QObject *parent,
                                     std::optional<bool> statusNotifierHost)
    : QObject(parent),
      m_available(available ? std::move(available) : &QSystemTrayIcon::isSystemTrayAvailable),
      m_activationRestores(statusNotifierHost ? *statusNotifierHost : StatusNotifierHostInUse()),
      m_icon(new QSystemTrayIcon(this)), m_watch(new QTimer(this))
{
    setObjectName(u"TrayIcon"_s);
    m_icon->setToolTip(u"Kelvaro"_s);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick ||
                    (reason == QSystemTrayIcon::Trigger && m_activationRestores))
                    Q_EMIT restoreRequested();
                else if (reason == QSystemTrayIcon::Context)
                    Q_EMIT menuRequested(QCursor::pos());
            });

    m_watch->setInterval(WatchIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &TNotificationIcon::watchForNotificationArea);
}

TNotificationIcon::~TNotificationIcon() = default;

void TNotificationIcon::add()
{
    m_shown = true;
    m_icon->show();
    // Qt puts the icon back when a notification area that had it restarts, but not
    // when there was none to put it in when it was shown.
    if (!notificationAreaAvailable())
        m_watch->start();
}

void TNotificationIcon::remove()
{
    m_shown = false;
    m_watch->stop();
    m_icon->hide();
}

void TNotificationIcon::setPicture(const QIcon &picture)
{
    m_icon->setIcon(picture);
}

QIcon TNotificationIcon::picture() const
{
    return m_icon->icon();
}

QString TNotificationIcon::toolTip() const
{
    return m_icon->toolTip();
}

bool TNotificationIcon::notificationAreaAvailable() const
{
    return m_available();
}

void TNotificationIcon::watchForNotificationArea()
{
    if (!m_shown || !notificationAreaAvailable())
        return;
    m_watch->stop();
    // Showing again installs the icon in the notification area that is there now.
    m_icon->hide();
    m_icon->show();
}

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
      m_statusNotifierHost(statusNotifierHost), m_watch(new QTimer(this))
{
    setObjectName(u"TrayIcon"_s);
    m_watch->setInterval(WatchIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &TNotificationIcon::watchForNotificationArea);
}

QSystemTrayIcon *TNotificationIcon::systemTrayIcon() const
{
    if (m_icon)
        return m_icon;
    m_activationRestores = m_statusNotifierHost ? *m_statusNotifierHost : StatusNotifierHostInUse();
    // The icon is part of this object, made late; the object itself is not changed.
    auto *self = const_cast<TNotificationIcon *>(this);
    m_icon = new QSystemTrayIcon(self);
    m_icon->setToolTip(u"Kelvaro"_s);
    m_icon->setIcon(m_picture);
    connect(m_icon, &QSystemTrayIcon::activated, self,
            [self](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick ||
                    (reason == QSystemTrayIcon::Trigger && self->m_activationRestores))
                    Q_EMIT self->restoreRequested();
                else if (reason == QSystemTrayIcon::Context)
                    Q_EMIT self->menuRequested(QCursor::pos());
            });
    return m_icon;
}

TNotificationIcon::~TNotificationIcon() = default;

void TNotificationIcon::add()
{
    m_shown = true;
    systemTrayIcon()->show();
    // Qt puts the icon back when a notification area that had it restarts, but not
    // when there was none to put it in when it was shown.
    if (!notificationAreaAvailable())
        m_watch->start();
}

void TNotificationIcon::remove()
{
    m_shown = false;
    m_watch->stop();
    if (m_icon)
        m_icon->hide();
}

void TNotificationIcon::setPicture(const QIcon &picture)
{
    m_picture = picture;
    if (m_icon)
        m_icon->setIcon(picture);
}

QIcon TNotificationIcon::picture() const
{
    return m_picture;
}

QString TNotificationIcon::toolTip() const
{
    return systemTrayIcon()->toolTip();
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

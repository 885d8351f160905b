#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QSystemTrayIcon;
class QTimer;

// The notification-area icon of Kelvaro: a QSystemTrayIcon with the tip "Kelvaro"
// and the picture of the settings. It outlives the main window's states and reports
// the mouse only as the window needs it:
//   - a left double click: restoreRequested (the window's TrayRestoreClick);
//   - the right button: menuRequested at the cursor (the window pops up TrayMenu);
//   - a single left click, the middle button: nothing.
// A status-notifier host (StatusNotifierHost.h) reports no double click: its primary
// activation (a single click there) is the one that restores.
// The icon is shown or not as last asked (add/remove), whatever the desktop made of
// it. When the desktop's notification area is gone and comes back (its host
// restarted, or it was not there yet when the icon was added), a shown icon is added
// to it again.
class TNotificationIcon : public QObject
{
    Q_OBJECT

public:
    // `available` tells whether the desktop has a notification area; empty: ask Qt.
    // `statusNotifierHost` tells whether the icon is a status-notifier item; none: ask
    // the session bus as Qt does (StatusNotifierHostInUse).
    explicit TNotificationIcon(std::function<bool()> available = {}, QObject *parent = nullptr,
                               std::optional<bool> statusNotifierHost = std::nullopt);
    ~TNotificationIcon() override;

    // AddTrayIcon and RemoveTrayIcon: the icon follows the request.
    void add();
    void remove();
    bool isShown() const { return m_shown; }

    // The picture; a shown icon takes it at once.
    void setPicture(const QIcon &picture);
    QIcon picture() const;
    QString toolTip() const;

    bool notificationAreaAvailable() const;
    // The primary activation restores (the icon is a status-notifier item).
    bool activationRestores() const
    {
        systemTrayIcon();
        return m_activationRestores;
    }

    // The icon itself, for tests and for the look of the desktop. It is made when it
    // is first needed (shown, or asked for here): making it asks the session bus
    // whether the desktop shows status-notifier items, which a start that never shows
    // the icon need not wait for.
    QSystemTrayIcon *systemTrayIcon() const;

    // How often a shown icon looks for a notification area that was missing.
    static constexpr int WatchIntervalMs = 2000;

Q_SIGNALS:
    void restoreRequested();
    void menuRequested(const QPoint &globalPos);

private:
    void watchForNotificationArea();

    std::function<bool()> m_available;
    std::optional<bool> m_statusNotifierHost;
    // Asked just before the QSystemTrayIcon is made, when Qt takes the same decision.
    mutable bool m_activationRestores = false;
    mutable QSystemTrayIcon *m_icon = nullptr;
    QIcon m_picture;
    QTimer *m_watch;
    bool m_shown = false;
};

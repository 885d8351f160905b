#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

#include <functional>

class QSystemTrayIcon;
class QTimer;

// The notification-area icon of Kelvaro: a QSystemTrayIcon with the tip "Kelvaro"
// and the picture of the settings. It outlives the main window's states and reports
// the mouse only as the window needs it:
//   - a left double click: restoreRequested (the window's TrayRestoreClick);
//   - the right button: menuRequested at the cursor (the window pops up TrayMenu);
//   - a single left click, the middle button: nothing.
// The icon is shown or not as last asked (add/remove), whatever the desktop made of
// it. When the desktop's notification area is gone and comes back (its host
// restarted, or it was not there yet when the icon was added), a shown icon is added
// to it again.
class TNotificationIcon : public QObject
{
    Q_OBJECT

public:
    // `available` tells whether the desktop has a notification area; empty: ask Qt.
    explicit TNotificationIcon(std::function<bool()> available = {}, QObject *parent = nullptr);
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

    // The icon itself, for tests and for the look of the desktop.
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }

    // How often a shown icon looks for a notification area that was missing.
    static constexpr int WatchIntervalMs = 2000;

Q_SIGNALS:
    void restoreRequested();
    void menuRequested(const QPoint &globalPos);

private:
    void watchForNotificationArea();

    std::function<bool()> m_available;
    QSystemTrayIcon *m_icon;
    QTimer *m_watch;
    bool m_shown = false;
};

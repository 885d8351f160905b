#include "mainwindow/WindowStates.h"

#include "settings/SettingsTable.h"

WindowState TWindowStates::state() const
{
    if (!m_host.windowVisible())
        return WindowState::InNotificationArea;
    return m_host.windowMinimised() ? WindowState::Minimised : WindowState::Shown;
}

MinimiseOutcome TWindowStates::minimise(bool wasMinimised)
{
    if (wasMinimised)
        return MinimiseOutcome::Ignored;
    m_host.activateWindow();
    if (m_host.modalDialogOpen())
        return MinimiseOutcome::Blocked;

    // Without a notification area the window would be out of reach: it goes to the
    // taskbar instead.
    if (m_host.settings().MinToTray <= 0 || !m_host.notificationAreaAvailable()) {
        m_host.minimiseWindow();
        return MinimiseOutcome::ToTaskbar;
    }
    if (!m_host.trayIconShown())
        m_host.addTrayIcon();
    m_host.setRestoreItemVisible(true);
    // MinToTray is saved as it stands, 2 included.
    m_host.saveSettings();
    if (m_host.windowVisible())
        m_host.minimiseAndHideWindow();
    return MinimiseOutcome::ToNotificationArea;
}

MinimiseOutcome TWindowStates::minimiseToNotificationArea()
{
    KelvaroSettings &settings = m_host.settings();
    if (settings.MinToTray != 1)
        settings.MinToTray = 2;
    return minimise(m_host.windowMinimised());
}

void TWindowStates::close(bool sessionEnding)
{
    if (m_host.settings().MinTrayQuit == 1 && !sessionEnding)
        minimiseToNotificationArea();
    else
        m_host.requestQuit();
}

void TWindowStates::restoreFromNotificationArea()
{
    m_host.activateWindow();
    m_host.showWindow();
    m_host.restoreWindow();
    if (m_host.settings().ATray != 1)
        m_host.removeTrayIcon();
    m_host.setRestoreItemVisible(false);
    m_host.loadSettings();
    KelvaroSettings &settings = m_host.settings();
    if (settings.MinToTray == 2)
        settings.MinToTray = 0;
}

void TWindowStates::quitTasks()
{
    if (!m_host.windowVisible())
        m_host.loadSettings();
    if (m_host.trayIconShown())
        m_host.removeTrayIcon();
    m_host.processPendingEvents();
    m_host.saveSettings();
}

void TWindowStates::notificationAreaRestarted()
{
    if (m_host.trayIconShown())
        m_host.addTrayIcon();
}

bool TWindowStates::applyStartMode(int startMode)
{
    MinimiseOutcome outcome;
    switch (startMode) {
    case 1:
        outcome = minimise(m_host.windowMinimised());
        break;
    case 2:
        outcome = minimiseToNotificationArea();
        break;
    default:
        return true;
    }
    // Only a window that went into the notification area stays hidden; any other
    // outcome would leave a running Kelvaro that nothing on the screen shows.
    return outcome != MinimiseOutcome::ToNotificationArea;
}

void TWindowStates::applyTrayRule()
{
    if (m_host.settings().ATray == 1) {
        if (!m_host.trayIconShown())
            m_host.addTrayIcon();
        m_host.setTaskbarButton(!m_host.notificationAreaAvailable());
    } else {
        if (m_host.trayIconShown())
            m_host.removeTrayIcon();
        m_host.setTaskbarButton(true);
    }
}

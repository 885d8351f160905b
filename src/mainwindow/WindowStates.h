#pragma once

struct KelvaroSettings;

// The three states of the main window:
//   Shown                     visible, normal or maximised
//   Minimised                 visible, minimised onto the taskbar
//   InNotificationArea        hidden; the notification-area icon is shown and its
//                             menu offers "Restore Kelvaro"
// The notification-area icon is also shown in the first two states while ATray is 1.
enum class WindowState { Shown, Minimised, InNotificationArea };

// What the window states need of the main window and the program around it.
class WindowStateHost
{
public:
    virtual ~WindowStateHost() = default;

    // The settings fields in force.
    virtual KelvaroSettings &settings() = 0;

    virtual bool windowVisible() const = 0;
    // Visible and minimised (a hidden window counts as not minimised).
    virtual bool windowMinimised() const = 0;
    // A modal dialog is open: the main window takes no commands.
    virtual bool modalDialogOpen() const = 0;
    // The desktop has a notification area to put the icon in.
    virtual bool notificationAreaAvailable() const = 0;

    // Makes the main window the active one, in front of the others.
    virtual void activateWindow() = 0;
    // Minimises onto the taskbar (a hidden window is shown minimised later).
    virtual void minimiseWindow() = 0;
    // Minimises the window and hides it: it leaves the taskbar.
    virtual void minimiseAndHideWindow() = 0;
    virtual void showWindow() = 0;
    // Takes the window out of the minimised state (back to normal or maximised).
    virtual void restoreWindow() = 0;
    // Gives the window its taskbar button or takes it away.
    virtual void setTaskbarButton(bool shown) = 0;

    virtual bool trayIconShown() const = 0;
    virtual void addTrayIcon() = 0;
    virtual void removeTrayIcon() = 0;
    // Shows or hides "Restore Kelvaro" in the notification-area menu.
    virtual void setRestoreItemVisible(bool visible) = 0;

    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;
    // Lets the events waiting in the queue be handled.
    virtual void processPendingEvents() = 0;
    // The quit command: the application form runs quitTasks and ends the run.
    virtual void requestQuit() = 0;
};

// What a minimise command did.
enum class MinimiseOutcome {
    Ignored,            // the window was minimised already
    Blocked,            // a modal dialog is open: the command is swallowed
    ToTaskbar,          // the window is minimised onto the taskbar
    ToNotificationArea, // the window went into the notification area
};

// The commands that move the main window between its states, in the order of their
// steps. Each handler works on the host only, so the whole table of transitions is
// tested without a window system.
class TWindowStates
{
public:
    explicit TWindowStates(WindowStateHost &host) : m_host(host) {}

    WindowState state() const;

    // The minimise command (the title bar's button, the window menu, start mode 1).
    // `wasMinimised`: the window was minimised before the command (where the window
    // system reports a minimise after the fact, the state before it).
    MinimiseOutcome minimise(bool wasMinimised);
    // "&Minimize to Notification Area" (F4): MinToTray becomes 2 unless it is 1, then
    // the minimise command.
    MinimiseOutcome minimiseToNotificationArea();
    // The close command: into the notification area when MinTrayQuit is 1, otherwise
    // quit. While the desktop session ends, closing always quits.
    void close(bool sessionEnding);
    // "Restore Kelvaro" and the double click on the icon.
    void restoreFromNotificationArea();
    // The work done at quit: settings read back when the window is hidden, the icon
    // removed, pending events handled, settings saved.
    void quitTasks();
    // The host of the notification-area icons started anew: a shown icon is added again.
    void notificationAreaRestarted();
    // The start mode: 1 minimised, 2 in the notification area, other values normal.
    // Returns whether the window is to be shown now (minimised after mode 1 or 2 when
    // it did not go into the notification area).
    bool applyStartMode(int startMode);
    // The ATray rule, applied at the end of every reading of the settings: with ATray 1
    // the icon is added and the window loses its taskbar button (where a notification
    // area exists to reach it from); otherwise the icon is removed and the button
    // comes back.
    void applyTrayRule();

private:
    WindowStateHost &m_host;
};

// The main window's states: minimising, closing, the notification area, quitting, the
// start mode.
#include "mainwindow/KVMainUnit.h"

#include "mainwindow/NativeWindow.h"
#include "mainwindow/NotificationIcon.h"
#include "mainwindow/SystemMenu.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

// The command value of the minimise command in the window's system menu.
constexpr int MinimizeCommand = 0xF020;

} // namespace

// The main window as the window states see it.
class MainWindowStateHost : public WindowStateHost
{
public:
    explicit MainWindowStateHost(TKVMainForm &form) : m_form(form) {}

    KelvaroSettings &settings() override { return m_form.Settings; }

    bool windowVisible() const override { return m_form.isVisible(); }
    bool windowMinimised() const override { return m_form.isVisible() && m_form.isMinimized(); }
    bool modalDialogOpen() const override { return QApplication::activeModalWidget() != nullptr; }
    bool notificationAreaAvailable() const override
    {
        return m_form.TrayIcon->notificationAreaAvailable();
    }

    void activateWindow() override
    {
        if (!m_form.isVisible())
            return;
        m_form.raise();
        m_form.activateWindow();
    }

    void minimiseWindow() override
    {
        if (!m_form.isVisible()) {
            // Shown minimised when it is shown.
            m_form.m_showMinimised = true;
            return;
        }
        ++m_form.m_ownStateChanges;
        m_form.setWindowState(m_form.windowState() | Qt::WindowMinimized);
        --m_form.m_ownStateChanges;
    }

    void minimiseAndHideWindow() override
    {
        // Hiding the window takes it off the taskbar. While the window manager's own
        // minimising is being reported, the window is hidden once that is over.
        if (m_form.m_inStateChange) {
            QTimer::singleShot(0, &m_form, [form = &m_form] {
                if (!form->TrayRestore->isVisible())
                    return; // restored in between
                form->hide();
            });
        } else {
            m_form.hide();
        }
    }

    void showWindow() override
    {
        m_form.m_showMinimised = false;
        // A window hidden while minimised still counts as minimised. It is shown as
        // the restore leaves it: mapped minimised and de-iconified afterwards, some
        // window managers (icewm) report it a title bar lower than it is, the next
        // save stores that place and the window creeps down at each restore.
        if (!m_form.isVisible() && m_form.isMinimized()) {
            ++m_form.m_ownStateChanges;
            m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
            --m_form.m_ownStateChanges;
        }
        m_form.show();
    }

    void restoreWindow() override
    {
        ++m_form.m_ownStateChanges;
        m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
        --m_form.m_ownStateChanges;
    }

    void setTaskbarButton(bool shown) override { SetTaskbarButton(m_form, shown); }

    bool trayIconShown() const override { return m_form.TrayIconShown(); }
    void addTrayIcon() override { m_form.AddTrayIcon(); }
    void removeTrayIcon() override { m_form.RemoveTrayIcon(); }
    void setRestoreItemVisible(bool visible) override { m_form.TrayRestore->setVisible(visible); }

    void loadSettings() override { m_form.LoadSettings(); }
    void saveSettings() override { m_form.SaveSettings(); }
    void processPendingEvents() override { QCoreApplication::processEvents(); }
    void requestQuit() override
    {
        if (m_form.m_requestQuit)
            m_form.m_requestQuit();
    }

private:
    TKVMainForm &m_form;
};

std::unique_ptr<WindowStateHost> TKVMainForm::createStateHost()
{
    return std::make_unique<MainWindowStateHost>(*this);
}

// ---- start-up ----

void TKVMainForm::ApplyStartMode()
{
    if (!m_states->applyStartMode(EffectiveStartMode))
        return; // in the notification area
    if (m_showMinimised) {
        m_showMinimised = false;
        // The window manager reports the minimised start when it has made it; that is
        // no minimise command of the user's.
        m_awaitingMinimisedStart = true;
        ++m_ownStateChanges;
        ShowMinimized(*this);
        --m_ownStateChanges;
        if (isMinimized())
            m_awaitingMinimisedStart = false;
    } else {
        show();
    }
}

// ---- the notification-area icon ----

void TKVMainForm::AddTrayIcon()
{
    TrayIcon->add();
}

void TKVMainForm::RemoveTrayIcon()
{
    TrayIcon->remove();
}

bool TKVMainForm::TrayIconShown() const
{
    return TrayIcon->isShown();
}

void TKVMainForm::TrayIconMenu(const QPoint &globalPos)
{
    // In front, so that the menu closes when the user clicks elsewhere.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    QCoreApplication::processEvents();
    TrayMenu->popup(globalPos);
}

// ---- commands ----

void TKVMainForm::MinimiseCommand(bool wasMinimised)
{
    m_states->minimise(wasMinimised);
}

void TKVMainForm::MenuMintotrayClick()
{
    m_states->minimiseToNotificationArea();
}

void TKVMainForm::CloseCommand()
{
    // While the desktop session ends, closing the window ends Kelvaro.
    m_states->close(qGuiApp && qGuiApp->isSavingSession());
}

void TKVMainForm::TrayRestoreClick()
{
    m_states->restoreFromNotificationArea();
}

void TKVMainForm::MenuQuitClick()
{
    if (m_requestQuit)
        m_requestQuit();
}

void TKVMainForm::TrayQuitClick()
{
    MenuQuitClick();
}

void TKVMainForm::QuitTasks()
{
    m_states->quitTasks();
}

void TKVMainForm::SessionEnding()
{
    // The settings are saved as at quit: read back first when the window is hidden.
    if (!isVisible())
        LoadSettings();
    SaveSettings();
}

void TKVMainForm::ResetWindowPosition()
{
    move(30, 30);
}

// ---- what the window system reports ----

void TKVMainForm::windowStateChanged(Qt::WindowStates oldState)
{
    const bool minimised = windowState() & Qt::WindowMinimized;
    if (!minimised) {
        m_awaitingMinimisedStart = false;
        return;
    }
    if ((oldState & Qt::WindowMinimized) || !isVisible())
        return;
    if (m_awaitingMinimisedStart) {
        m_awaitingMinimisedStart = false;
        return;
    }
    // The window manager minimised the window (its button, its menu, a key): the
    // minimise command, after the fact.
    m_inStateChange = true;
    const MinimiseOutcome outcome = m_states->minimise(false);
    m_inStateChange = false;
    if (outcome == MinimiseOutcome::Blocked) {
        // A modal dialog is open: the command is swallowed.
        QTimer::singleShot(0, this, [this, oldState] {
            ++m_ownStateChanges;
            setWindowState(oldState & ~Qt::WindowMinimized);
            --m_ownStateChanges;
        });
    }
}

void TKVMainForm::closeEvent(QCloseEvent *event)
{
    // The application form ends the run; the window itself never closes.
    event->ignore();
    RunGuarded(m_prompter, [this] { CloseCommand(); });
}

bool TKVMainForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (IsSystemMenuCommand(eventType, message, ResetPositionCommand)) {
        RunGuarded(m_prompter, [this] { ResetWindowPosition(); });
        *result = 0;
        return true;
    }
    // Where the window system asks before it minimises (Windows), the command is
    // carried out here, so that it can be swallowed or turned into a move to the
    // notification area.
    if (IsSystemMenuCommand(eventType, message, MinimizeCommand)) {
        RunGuarded(m_prompter, [this] { MinimiseCommand(isMinimized()); });
        *result = 0;
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

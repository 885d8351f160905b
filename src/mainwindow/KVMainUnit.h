#pragma once

#include "catalogue/CatalogueIO.h"
#include "mainwindow/WindowStates.h"
#include "settings/SettingsTable.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Prompter;
class QAction;
class QActionGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidgetAction;
class ShellLauncher;
class SettingsBackend;
class TCatalogueViews;
class TCategoryBar;
class TGame;
class TGameList;
class TGameListDrop;
class TGameListView;
class TKVAboutForm;
class TKVAddForm;
class TKVEditForm;
class TKVFindForm;
class TKVImportForm;
class TKVSettingsForm;
class TNotificationIcon;
class TSkinSwitcher;
class MainWindowStateHost;

// The main window: the menus, the status box, the game list of the shown category,
// the parameters field and the Start button, the category bar and the status bar. It
// owns the catalogue and is the catalogue routines' host.
class TKVMainForm : public QMainWindow, public CatalogueHost
{
    Q_OBJECT

public:
    // What the program hands the main window when it creates it.
    struct Setup
    {
        Setup() = default;
        Setup(QString programDir, std::optional<int> startModeOverride)
            : programDir(std::move(programDir)), startModeOverride(startModeOverride)
        {}

        // The directory of the catalogue's root list file, with a trailing separator.
        QString programDir;
        // The start mode the command line asks for; none: the stored StartMode.
        std::optional<int> startModeOverride;
        // Where the settings are kept; it must outlive the window. nullptr: a store in
        // memory that holds the default of every setting (for tests).
        SettingsBackend *settings = nullptr;
        // Whether the desktop has a notification area; empty: ask Qt.
        std::function<bool()> notificationAreaAvailable;
        // This process holds the single-instance lock: no other Kelvaro saves the list
        // files, and what interrupted saves left beside them may be removed.
        bool holdsInstanceLock = false;
    };

    TKVMainForm(Prompter &prompter, ShellLauncher &launcher, Setup setup,
                QWidget *parent = nullptr);
    ~TKVMainForm() override;

    // The dialogs, created after the main window; their commands do nothing until set.
    void setDialogs(TKVAddForm *addForm, TKVAboutForm *aboutForm, TKVSettingsForm *settingsForm,
                    TKVEditForm *editForm);
    // How a modal window is opened: by default it runs until it is closed. Tests hand
    // in their own.
    void setModalRunner(std::function<void(QDialog &)> runModal);
    // The Import Installed Games dialog; its command does nothing until set.
    void setImportForm(TKVImportForm *importForm);
    // Where the quit commands go: the application form, which runs QuitTasks and ends
    // the application. Until set, they do nothing.
    void setQuitRequest(std::function<void()> requestQuit);
    // How the application is told to terminate; by default it leaves the event loop
    // once the events already waiting are handled, with exit code 1.
    void setTerminator(std::function<void()> terminate);

    // CatalogueHost
    TRootList &rootList() override;
    QString programDir() const override;
    int autoSort() const override;
    Prompter &prompter() override;
    QObject *mainForm() override;
    QObject *addForm() override;
    void rebuildCategoryBar() override;
    void terminateApplication() override;
    bool holdsInstanceLock() const override { return m_holdsInstanceLock; }

    // The end of start-up: shows the window according to EffectiveStartMode, or puts
    // it into the notification area.
    void ApplyStartMode();

    // The settings: read from the store and applied to the window, written back.
    void LoadSettings();
    void SaveSettings();
    // The notification-area icon: AddTrayIcon and RemoveTrayIcon follow the request;
    // TrayIconShown says what was last asked.
    void AddTrayIcon();
    void RemoveTrayIcon();
    bool TrayIconShown() const;

    // Handlers of the window's commands.
    void StartButtonClick();
    // A game item of the notification-area menu: the game and the list that holds it.
    void TrayStart(TGame *game, TGameList *list);
    // The notification-area menu is about to open.
    void TrayMenuPopup();
    // The menu's parameters field accepted its text.
    void TrayParametersEditAcceptText(const QString &newText);
    void MenuInfoClick();
    void MenuOpenDirClick();
    void MenuQuitClick();
    void MenuAddGameClick();
    void MenuImportInstalledClick();
    void MenuEditIniClick();
    // "&Find Game..." (Ctrl+F) and "Find Game..." of the notification-area menu.
    void MenuFindGameClick();
    // A game chosen in the Find Game window: started as the Start button starts the
    // selected game, or shown in this window (its category, its row selected), the
    // window brought back from the notification area or the taskbar first.
    void FindGameStart(TGame *game, TGameList *list);
    void FindGameShowInWindow(TGame *game, TGameList *list);
    // The Find Game window, once it was first opened.
    TKVFindForm *findForm() const { return m_findForm; }
    void MenuRemoveSelGameClick();
    void MenuSortClick();
    void MenuRereadClick();
    // The item's data is the view mode: 0 icons, 1 list, 2 details.
    void PopupListChangeClick(QAction *item);
    // A rename in the game list was accepted with this text.
    void GameListViewEdited(int row, const QString &text);
    // The game list's rows or selection changed.
    void GameListViewChange();
    // Files were dropped onto the game list (paths of this system, in drop order).
    void TakeDroppedFiles(const QStringList &files);
    void MenuMintotrayClick();
    // The minimise command (SC_MINIMIZE). `wasMinimised`: the window was minimised
    // before it (where the window manager minimised it already, its former state).
    void MinimiseCommand(bool wasMinimised);
    // The close command (SC_CLOSE): into the notification area or quit.
    void CloseCommand();
    void MenuSettingsClick();
    void MenuAboutClick();
    void TrayRestoreClick();
    void TrayQuitClick();
    void ResetWindowPosition();
    void StatusTimerTimer();
    void FormActivate();
    void FormDeactivate();
    // The work done when the application quits; run by the application form.
    void QuitTasks();
    // The desktop session ends: the settings are saved as at quit.
    void SessionEnding();
    // The right button on the notification-area icon: the window comes to the front
    // when it is shown, and TrayMenu pops up at the position.
    void TrayIconMenu(const QPoint &globalPos);
    // Rebuilds the category bar, the game list and the catalogue part of the
    // notification-area menu from RootList.
    void RebuildCategoryBar();
    // Reads the catalogue again (ReadGameLists), the views letting go of the entries
    // before they are freed.
    void readGameLists();
    // The views of the catalogue: the bar, the list, the status box, the tray items.
    TCatalogueViews &catalogueViews() { return *m_views; }
    // The game list's file drop.
    TGameListDrop &gameListDrop() { return *m_drop; }
    // While the name of a game is edited in place, Ctrl+Del belongs to the editor.
    void setRenaming(bool renaming);

    // State
    QString ProgramDir;
    std::unique_ptr<TRootList> RootList;
    QString VersionText;
    QString BuildText;
    int EffectiveStartMode = 0;
    QList<QIcon> MenuIconList;

    // The settings fields (StartMode to TrayIconFile), as the last LoadSettings left
    // them and the commands changed them since.
    KelvaroSettings Settings;
    // The skin switcher: the current skin's name.
    TSkinSwitcher *KVSkin = nullptr;
    // The notification-area icon.
    TNotificationIcon *TrayIcon = nullptr;

    SettingsBackend &settingsBackend() { return *m_settings; }
    TWindowStates &windowStates() { return *m_states; }

    // The command number of "Reset Window Position" in the window's system menu.
    static constexpr int ResetPositionCommand = 1026;
    // No menu of the window's bars: they cannot be hidden or rearranged.
    QMenu *createPopupMenu() override;

    // The shortcut of "Remove selected &Game" while it is available.
    static QKeySequence removeShortcut();

    // Menus and their commands
    QMenuBar *MainMenuToolbar = nullptr;
    QMenu *MenuAction = nullptr;
    QAction *MenuStartGame = nullptr;
    QAction *MenuInfo = nullptr;
    QAction *MenuOpenDir = nullptr;
    QAction *MenuQuit = nullptr;
    QMenu *MenuList = nullptr;
    QAction *MenuAddGame = nullptr;
    QAction *MenuImportInstalled = nullptr;
    QAction *MenuEditIni = nullptr;
    QAction *MenuFindGame = nullptr;
    QAction *MenuRemoveSelGame = nullptr;
    QAction *MenuSort = nullptr;
    QAction *MenuReread = nullptr;
    QMenu *MenuView = nullptr;
    QMenu *MenuSkin = nullptr;
    QAction *MenuViewIcons = nullptr;
    QAction *MenuViewList = nullptr;
    QAction *MenuViewDetails = nullptr;
    QAction *MenuResetPosition = nullptr; // only where the system menu cannot hold it
    QMenu *MenuTools = nullptr;
    QAction *MenuMintotray = nullptr;
    QAction *MenuSettings = nullptr;
    QMenu *MenuHelp = nullptr;
    QAction *MenuAbout = nullptr;

    // Controls
    QWidget *MainPanel = nullptr;
    QListWidget *GameStatusListBox = nullptr;
    TGameListView *GameListView = nullptr;
    QLineEdit *GameParametersEdit = nullptr;
    QPushButton *StartButton = nullptr;
    TCategoryBar *GameCatToolbar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QWidget *StatusFields = nullptr;
    QLabel *SBVersion = nullptr;
    QLabel *SBTime = nullptr;
    QLabel *SBDate = nullptr;
    QTimer *StatusTimer = nullptr;

    // The notification-area menu with its fixed items
    QMenu *TrayMenu = nullptr;
    QWidgetAction *TrayParametersEdit = nullptr;
    QLineEdit *TrayParametersField = nullptr;
    QAction *TrayAddGame = nullptr;
    QAction *TrayEditList = nullptr;
    QAction *TrayFindGame = nullptr;
    QAction *TrayRestore = nullptr;
    QAction *TrayQuit = nullptr;

    // The game list's pop-up menu
    QMenu *ListPopup = nullptr;
    QAction *PopupIcons = nullptr;
    QAction *PopupList = nullptr;
    QAction *PopupDetails = nullptr;
    QAction *PopupRemoveSelGame = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    friend class MainWindowStateHost;

    void FormCreate();
    std::unique_ptr<WindowStateHost> createStateHost();
    void windowStateChanged(Qt::WindowStates oldState);
    void applySettings();
    void applyListColors();
    void applyPlacement();
    void applyTrayPicture();
    void createMenus();
    void createMainPanel();
    TGameListView *createGameList(QWidget *parent);
    void createCategoryBar();
    void createCatalogueViews();
    void createStatusBar();
    void createPopupMenus();
    void fitStatusFields();
    void updateRemoveShortcut();
    QAction *addCommand(QMenu *menu, const QString &objectName, const QString &text, int picture,
                        const QKeySequence &shortcut, void (TKVMainForm::*handler)());
    void showModeless(QWidget *window);

    Prompter &m_prompter;
    ShellLauncher &m_launcher;
    // The Add Entry window is destroyed before this window, whose views still let go
    // of the catalogue then.
    QPointer<TKVAddForm> m_addForm;
    TKVAboutForm *m_aboutForm = nullptr;
    TKVSettingsForm *m_settingsForm = nullptr;
    TKVEditForm *m_editForm = nullptr;
    TKVImportForm *m_importForm = nullptr;
    TKVFindForm *m_findForm = nullptr; // made when first opened
    std::function<void()> m_requestQuit;
    std::function<void(QDialog &)> m_runModal;
    std::function<void()> m_terminate;
    std::optional<int> m_startModeOverride;
    bool m_holdsInstanceLock = false;
    bool m_active = false;
    bool m_renaming = false;
    TCatalogueViews *m_views = nullptr;

    std::unique_ptr<SettingsBackend> m_ownSettings; // when the setup gave none
    SettingsBackend *m_settings = nullptr;
    std::unique_ptr<WindowStateHost> m_stateHost;
    std::unique_ptr<TWindowStates> m_states;
    // Set while the window changes its own state, which is no command of the user's.
    int m_ownStateChanges = 0;
    // The hidden window is to be shown minimised (start mode 1, SavedState 1).
    bool m_showMinimised = false;
    // The window manager is yet to report the minimised start it was asked for.
    bool m_awaitingMinimisedStart = false;
    // Inside the handling of a state change that the window manager made.
    bool m_inStateChange = false;
    std::unique_ptr<TGameListDrop> m_drop;
};

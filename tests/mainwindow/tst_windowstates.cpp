#include "mainwindow/WindowStates.h"
#include "settings/SettingsTable.h"
#include "support/TestMain.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A main window, its notification-area icon and the settings store, as plain data.
// Saving copies the settings fields into the store; loading copies them back and
// applies the ATray rule, as the real LoadSettings ends.
class SimWindow : public WindowStateHost
{
public:
    SimWindow() : states(*this) {}

    KelvaroSettings fields = DefaultSettings();
    KelvaroSettings stored = DefaultSettings();
    bool visible = false;
    bool minimised = false;
    bool showMinimised = false; // a hidden window shown minimised later
    bool modal = false;
    bool available = true;
    bool icon = false;
    bool restoreItem = false;
    bool taskbarButton = true;
    int iconAdds = 0;
    int quits = 0;
    QStringList log;
    TWindowStates states;

    KelvaroSettings &settings() override { return fields; }
    bool windowVisible() const override { return visible; }
    bool windowMinimised() const override { return visible && minimised; }
    bool modalDialogOpen() const override { return modal; }
    bool notificationAreaAvailable() const override { return available; }

    void activateWindow() override { log.append(u"activate"_s); }
    void minimiseWindow() override
    {
        log.append(u"minimise"_s);
        if (visible)
            minimised = true;
        else
            showMinimised = true;
    }
    void minimiseAndHideWindow() override
    {
        log.append(u"hide"_s);
        minimised = true;
        visible = false;
    }
    void showWindow() override
    {
        log.append(u"show"_s);
        visible = true;
    }
    void restoreWindow() override
    {
        log.append(u"restore"_s);
        minimised = false;
    }
    void setTaskbarButton(bool shown) override { taskbarButton = shown; }

    bool trayIconShown() const override { return icon; }
    void addTrayIcon() override
    {
        log.append(u"add icon"_s);
        icon = true;
        ++iconAdds;
    }
    void removeTrayIcon() override
    {
        log.append(u"remove icon"_s);
        icon = false;
    }
    void setRestoreItemVisible(bool shown) override
    {
        log.append(shown ? u"show Restore"_s : u"hide Restore"_s);
        restoreItem = shown;
    }
    void loadSettings() override
    {
        log.append(u"load"_s);
        fields = stored;
        states.applyTrayRule();
    }
    void saveSettings() override
    {
        log.append(u"save"_s);
        stored = fields;
    }
    void processPendingEvents() override { log.append(u"process events"_s); }
    void requestQuit() override
    {
        log.append(u"quit"_s);
        ++quits;
    }

    // Puts the window into a state as the commands would have left it.
    void enter(WindowState state)
    {
        visible = state != WindowState::InNotificationArea;
        minimised = state == WindowState::Minimised;
        icon = state == WindowState::InNotificationArea || fields.ATray == 1;
        restoreItem = state == WindowState::InNotificationArea;
        log.clear();
    }
};

enum class Event { Minimise, MinimiseToNotificationArea, Close, Restore, QuitTasks, HostRestart };

} // namespace

Q_DECLARE_METATYPE(WindowState)
Q_DECLARE_METATYPE(Event)

// The states of the main window and every transition between them.
class TestWindowStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
    void restoreStepsInOrder();
    void quitTasksInOrder_data();
    void quitTasksInOrder();
    void minimiseToNotificationAreaThenQuitKeepsTheRequest();
    void sessionEndingCloseQuits();
    void startModes_data();
    void startModes();
    void trayRule_data();
    void trayRule();
};

void TestWindowStates::transitions_data()
{
    QTest::addColumn<WindowState>("from");
    QTest::addColumn<int>("minToTray");
    QTest::addColumn<int>("minTrayQuit");
    QTest::addColumn<int>("aTray");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("available");
    QTest::addColumn<Event>("event");
    QTest::addColumn<WindowState>("to");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("restoreItem");
    QTest::addColumn<int>("minToTrayAfter");
    QTest::addColumn<int>("storedMinToTray");
    QTest::addColumn<bool>("quit");

    const auto S = WindowState::Shown;
    const auto M = WindowState::Minimised;
    const auto N = WindowState::InNotificationArea;
    using E = Event;
    // clang-format off
    //                                              from MinToTray MinTrayQuit ATray modal  tray   event                        to icon  Restore MinToTray stored quit
    QTest::newRow("minimise, modal dialog open")    << S << 1 << 0 << 0 << true  << true  << E::Minimise                   << S << false << false << 1 << 0 << false;
    QTest::newRow("minimise, MinToTray 0")          << S << 0 << 0 << 0 << false << true  << E::Minimise                   << M << false << false << 0 << 0 << false;
    QTest::newRow("minimise, MinToTray -1")         << S << -1 << 0 << 0 << false << true << E::Minimise                   << M << false << false << -1 << 0 << false;
    QTest::newRow("minimise, MinToTray 1")          << S << 1 << 0 << 0 << false << true  << E::Minimise                   << N << true  << true  << 1 << 1 << false;
    QTest::newRow("minimise, MinToTray 2")          << S << 2 << 0 << 0 << false << true  << E::Minimise                   << N << true  << true  << 2 << 2 << false;
    QTest::newRow("minimise, MinToTray 7")          << S << 7 << 0 << 0 << false << true  << E::Minimise                   << N << true  << true  << 7 << 7 << false;
    QTest::newRow("minimise, no notification area") << S << 1 << 0 << 0 << false << false << E::Minimise                   << M << false << false << 1 << 0 << false;
    QTest::newRow("minimise with ATray keeps icon") << S << 0 << 0 << 1 << false << true  << E::Minimise                   << M << true  << false << 0 << 0 << false;
    QTest::newRow("F4, MinToTray 0")                << S << 0 << 0 << 0 << false << true  << E::MinimiseToNotificationArea << N << true  << true  << 2 << 2 << false;
    QTest::newRow("F4, MinToTray 1 stays")          << S << 1 << 0 << 0 << false << true  << E::MinimiseToNotificationArea << N << true  << true  << 1 << 1 << false;
    QTest::newRow("F4, MinToTray -3")               << S << -3 << 0 << 0 << false << true << E::MinimiseToNotificationArea << N << true  << true  << 2 << 2 << false;
    QTest::newRow("F4, modal dialog open")          << S << 0 << 0 << 0 << true  << true  << E::MinimiseToNotificationArea << S << false << false << 2 << 0 << false;
    QTest::newRow("close, MinTrayQuit 1")           << S << 0 << 1 << 0 << false << true  << E::Close                      << N << true  << true  << 2 << 2 << false;
    QTest::newRow("close, MinTrayQuit 0")           << S << 0 << 0 << 0 << false << true  << E::Close                      << S << false << false << 0 << 0 << true;
    QTest::newRow("close, MinTrayQuit 2 is off")    << S << 0 << 2 << 0 << false << true  << E::Close                      << S << false << false << 0 << 0 << true;
    QTest::newRow("close minimised, MinTrayQuit 0") << M << 0 << 0 << 0 << false << true  << E::Close                      << M << false << false << 0 << 0 << true;
    QTest::newRow("close minimised, MinTrayQuit 1") << M << 0 << 1 << 0 << false << true  << E::Close                      << M << false << false << 2 << 0 << false;
    QTest::newRow("minimised: minimise ignored")    << M << 1 << 0 << 0 << false << true  << E::Minimise                   << M << false << false << 1 << 0 << false;
    QTest::newRow("minimised: F4 ignored")          << M << 0 << 0 << 0 << false << true  << E::MinimiseToNotificationArea << M << false << false << 2 << 0 << false;
    QTest::newRow("restore, ATray 0")               << N << 2 << 0 << 0 << false << true  << E::Restore                    << S << false << false << 0 << 2 << false;
    QTest::newRow("restore, ATray 1 keeps icon")    << N << 2 << 0 << 1 << false << true  << E::Restore                    << S << true  << false << 0 << 2 << false;
    QTest::newRow("restore, MinToTray 1 stays")     << N << 1 << 0 << 0 << false << true  << E::Restore                    << S << false << false << 1 << 1 << false;
    QTest::newRow("quit from the notification area") << N << 2 << 0 << 0 << false << true << E::QuitTasks                  << N << false << true  << 2 << 2 << false;
    QTest::newRow("host restarts: shown icon back") << N << 1 << 0 << 0 << false << true  << E::HostRestart                << N << true  << true  << 1 << 1 << false;
    QTest::newRow("host restarts: no icon, none")   << S << 0 << 0 << 0 << false << true  << E::HostRestart                << S << false << false << 0 << 0 << false;
    // clang-format on
}

void TestWindowStates::transitions()
{
    QFETCH(WindowState, from);
    QFETCH(int, minToTray);
    QFETCH(int, minTrayQuit);
    QFETCH(int, aTray);
    QFETCH(bool, modal);
    QFETCH(bool, available);
    QFETCH(Event, event);
    QFETCH(WindowState, to);
    QFETCH(bool, icon);
    QFETCH(bool, restoreItem);
    QFETCH(int, minToTrayAfter);
    QFETCH(int, storedMinToTray);
    QFETCH(bool, quit);

    SimWindow window;
    window.fields.MinToTray = minToTray;
    window.fields.MinTrayQuit = minTrayQuit;
    window.fields.ATray = aTray;
    window.modal = modal;
    window.available = available;
    // What was stored when the window got into its state.
    window.stored = window.fields;
    if (from != WindowState::InNotificationArea)
        window.stored.MinToTray = 0;
    window.enter(from);
    const int addsBefore = window.iconAdds;

    switch (event) {
    case Event::Minimise:
        window.states.minimise(window.windowMinimised());
        break;
    case Event::MinimiseToNotificationArea:
        window.states.minimiseToNotificationArea();
        break;
    case Event::Close:
        window.states.close(false);
        break;
    case Event::Restore:
        window.states.restoreFromNotificationArea();
        break;
    case Event::QuitTasks:
        window.states.quitTasks();
        break;
    case Event::HostRestart:
        window.states.notificationAreaRestarted();
        QCOMPARE(window.iconAdds - addsBefore, icon ? 1 : 0);
        break;
    }

    QCOMPARE(window.states.state(), to);
    QCOMPARE(window.icon, icon);
    QCOMPARE(window.restoreItem, restoreItem);
    QCOMPARE(window.fields.MinToTray, minToTrayAfter);
    QCOMPARE(window.stored.MinToTray, storedMinToTray);
    QCOMPARE(window.quits, quit ? 1 : 0);
}

void TestWindowStates::restoreStepsInOrder()
{
    SimWindow window;
    window.fields.MinToTray = 2;
    window.stored = window.fields;
    window.enter(WindowState::InNotificationArea);
    window.minimised = true;
    window.states.restoreFromNotificationArea();
    QCOMPARE(window.log, (QStringList{u"activate"_s, u"show"_s, u"restore"_s, u"remove icon"_s,
                                      u"hide Restore"_s, u"load"_s}));
    QVERIFY(!window.minimised);
    // The request made by F4 is over once the settings are read back.
    QCOMPARE(window.fields.MinToTray, 0);

    // The icon is removed even when it is not there.
    window.enter(WindowState::Shown);
    window.states.restoreFromNotificationArea();
    QVERIFY(window.log.contains(u"remove icon"_s));
}

void TestWindowStates::quitTasksInOrder_data()
{
    QTest::addColumn<WindowState>("from");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("from the notification area")
        << WindowState::InNotificationArea
        << QStringList{u"load"_s, u"remove icon"_s, u"process events"_s, u"save"_s};
    QTest::newRow("shown") << WindowState::Shown << QStringList{u"process events"_s, u"save"_s};
}

void TestWindowStates::quitTasksInOrder()
{
    QFETCH(WindowState, from);
    QFETCH(QStringList, steps);
    SimWindow window;
    window.enter(from);
    window.states.quitTasks();
    QCOMPARE(window.log, steps);
    QVERIFY(!window.icon);
}

void TestWindowStates::minimiseToNotificationAreaThenQuitKeepsTheRequest()
{
    // F4 with MinToTray 0, then quitting from the notification area: the store keeps 2,
    // saved while minimising, read back and saved again at quit.
    SimWindow window;
    window.enter(WindowState::Shown);
    window.states.minimiseToNotificationArea();
    QCOMPARE(window.states.state(), WindowState::InNotificationArea);
    window.fields.MinToTray = 0; // whatever the run did since
    window.states.quitTasks();
    QCOMPARE(window.stored.MinToTray, 2);
    QCOMPARE(window.log.count(u"save"_s), 2);
}

void TestWindowStates::sessionEndingCloseQuits()
{
    SimWindow window;
    window.fields.MinTrayQuit = 1;
    window.enter(WindowState::Shown);
    window.states.close(true);
    QCOMPARE(window.quits, 1);
    QCOMPARE(window.states.state(), WindowState::Shown);
}

void TestWindowStates::startModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minToTray");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("showMinimised");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("storedMinToTray");

    // clang-format off
    QTest::newRow("0 normal")                        << 0 << 1 << true  << true  << false << false << 0;
    QTest::newRow("1, MinToTray 0: minimised")       << 1 << 0 << true  << true  << true  << false << 0;
    QTest::newRow("1, MinToTray 1: notification area") << 1 << 1 << true << false << false << true << 1;
    QTest::newRow("1, MinToTray -1: minimised")      << 1 << -1 << true << true  << true  << false << 0;
    QTest::newRow("2: notification area, saved")     << 2 << 0 << true  << false << false << true  << 2;
    QTest::newRow("2, no notification area")         << 2 << 0 << false << true  << true  << false << 0;
    QTest::newRow("7: normal")                       << 7 << 0 << true  << true  << false << false << 0;
    // clang-format on
}

void TestWindowStates::startModes()
{
    QFETCH(int, mode);
    QFETCH(int, minToTray);
    QFETCH(bool, available);
    QFETCH(bool, shown);
    QFETCH(bool, showMinimised);
    QFETCH(bool, icon);
    QFETCH(int, storedMinToTray);

    SimWindow window;
    window.fields.MinToTray = minToTray;
    window.stored.MinToTray = 0;
    window.available = available;
    window.enter(WindowState::InNotificationArea); // hidden, as at start-up
    window.icon = false;
    window.restoreItem = false;

    QCOMPARE(window.states.applyStartMode(mode), shown);
    QCOMPARE(window.showMinimised, showMinimised);
    QCOMPARE(window.icon, icon);
    QCOMPARE(window.restoreItem, icon);
    QCOMPARE(window.stored.MinToTray, storedMinToTray);
}

void TestWindowStates::trayRule_data()
{
    QTest::addColumn<int>("aTray");
    QTest::addColumn<bool>("iconBefore");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("taskbarButton");
    QTest::newRow("ATray 1") << 1 << false << true << true << false;
    QTest::newRow("ATray 1, icon there") << 1 << true << true << true << false;
    QTest::newRow("ATray 1, no notification area") << 1 << false << false << true << true;
    QTest::newRow("ATray 0 removes the icon") << 0 << true << true << false << true;
    QTest::newRow("ATray 2 is off") << 2 << false << true << false << true;
}

void TestWindowStates::trayRule()
{
    QFETCH(int, aTray);
    QFETCH(bool, iconBefore);
    QFETCH(bool, available);
    QFETCH(bool, icon);
    QFETCH(bool, taskbarButton);
    SimWindow window;
    window.enter(WindowState::Shown);
    window.fields.ATray = aTray;
    window.icon = iconBefore;
    window.available = available;
    window.taskbarButton = !taskbarButton;
    window.states.applyTrayRule();
    QCOMPARE(window.icon, icon);
    QCOMPARE(window.taskbarButton, taskbarButton);
    // An icon that is there is not added again.
    QCOMPARE(window.iconAdds, icon && !iconBefore ? 1 : 0);
}

KELVARO_TEST_MAIN(TestWindowStates)
#include "tst_windowstates.moc"

/*
 * Qt Test cases that build the main window with the application form and its four dialogs, then
 * check its menus, pictures, shortcuts, layout, status bar, dialogs, view modes, tray behaviour
 * and quit paths. Each slot makes its own Harness, so no state carries from one row to the next.
 * The harness swaps modal execution, termination and process exit for recorders, and tests compare
 * the lists those recorders fill. Data-driven slots pair a _data function that fills named columns
 * with a body that fetches them. describeMenu flattens a menu into strings, so a whole menu
 * compares as one list.
 */
#include "app/KVAppUnit.h"
#include "app/Startup.h"
#include "catalogue/GameClasses.h"
#include "editors/KVAddUnit.h"
#include "editors/KVEditUnit.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/NotificationIcon.h"
#include "settings/KVAboutUnit.h"
#include "settings/KVSettingsUnit.h"
#include "settings/SkinSwitcher.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeSettingsBackend.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MenuIcons.h"
#include "widgets/Skins.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// One line per item: its text, its shortcut after a tab, then what sets it apart.
QStringList describeMenu(const QMenu *menu)
{
    // The flags are appended in a fixed order (disabled, checked, hidden), and the expected
    // strings in menus_data depend on that order.
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        // A separator becomes "-" and skips every other check, so it never carries flags.
        if (action->isSeparator()) {
            lines.append(u"-"_s);
            continue;
        }
        QString line = action->text();
        // A widget action is named by its object name in brackets and its text is dropped, which
        // gives entries like "[TrayParametersEdit]".
        if (qobject_cast<const QWidgetAction *>(action))
            line = u"["_s + action->objectName() + u"]"_s;
        // " >" comes before the shortcut, so a submenu entry reads "&Skin >".
        if (action->menu())
            line += u" >"_s;
        if (!action->shortcut().isEmpty())
            line += u'\t' + action->shortcut().toString(QKeySequence::PortableText);
        // A hidden action that is also disabled gets only " (hidden)", as in the tray's restore
        // entry.
        if (!action->isEnabled() && action->isVisible()) // hidden actions count as disabled
            line += u" (disabled)"_s;
        if (action->isChecked())
            line += u" (checked)"_s;
        if (!action->isVisible())
            line += u" (hidden)"_s;
        lines.append(line);
    }
    return lines;
}

// Only the catalogue service is set, and it points at the main form; every other field keeps its
// default.
TKVAddForm::Services addEntryServices(TKVMainForm &form)
{
    // Called from Harness's initializer list, which is valid only because form is declared, and so
    // constructed, before add.
    TKVAddForm::Services services;
    services.catalogue = &form;
    return services;
}

// The main window with the application form and the four dialogs, as the program
// makes them, with test seams for quitting and modal windows.
struct Harness
{
    // Members are initialised in declaration order, not in the order written here: dir and store
    // exist before form reads them through setup, and form exists before add and about read it.
    Harness()
        : app([this](int code) { exitCodes.append(code); }),
          form(prompter, launcher, setup(programDir(), store)),
          add(prompter, addEntryServices(form)),
          about(prompter, launcher, form.VersionText, form.BuildText),
          settings(prompter, TKVSettingsForm::Services()), edit(prompter)
    {
        // The quit tests depend on this link, because triggering a quit action on the form must
        // reach the app's quit tasks and its exit callback.
        ConnectQuit(app, form);
        form.setDialogs(&add, &about, &settings, &edit);
        // Dialogs are not run here; the runner records their name and modality and returns at
        // once, so the dialogs test never blocks and can compare these lists.
        form.setModalRunner([this](QDialog &dialog) {
            modals.append(dialog.objectName());
            modalWasModal.append(dialog.isModal());
        });
        // Termination is only counted, never carried out; catalogueHost and
        // rereadReadsTheCatalogue read this counter.
        form.setTerminator([this] { ++terminations; });
    }

    // The path ends with a separator, so callers append file names directly, e.g. programDir() +
    // "Kelvaro.ini".
    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }

    // Static because it runs in the initializer list before form exists; store arrives by
    // reference and is filled before the form reads it.
    static TKVMainForm::Setup setup(const QString &programDir, FakeSettingsBackend &store)
    {
        // These defaults produce the 100,100,265,471 geometry that windowFrame expects.
        store.fillDefaults();
        TKVMainForm::Setup result;
        result.programDir = programDir;
        result.settings = &store;
        // The desktop has a notification area.
        result.notificationAreaAvailable = [] { return true; };
        return result;
    }

    // A fresh temporary directory for each harness, so list files written by one test never reach
    // another.
    QTemporaryDir dir;
    FakeSettingsBackend store;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    QList<int> exitCodes;
    TKVAppForm app;
    TKVMainForm form;
    TKVAddForm add;
    TKVAboutForm about;
    TKVSettingsForm settings;
    TKVEditForm edit;
    QStringList modals;
    QList<bool> modalWasModal;
    int terminations = 0;
};

} // namespace

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowFrame();
    void menuBarTitles();
    void menus_data();
    void menus();
    void menuPictures_data();
    void menuPictures();
    void removeShortcutFollowsActivation();
    void removeShortcutLeftToRenaming();
    void categoryBar();
    void statusBox();
    void statusBar();
    void statusBarUnderEverySkin();
    void layoutFollowsTheWindow();
    void dialogs_data();
    void dialogs();
    void viewMode_data();
    void viewMode();
    void resetWindowPosition();
    void quitCommands_data();
    void quitCommands();
    void closing_data();
    void closing();
    void minimizeToNotificationArea();
    void catalogueHost();
    void rereadReadsTheCatalogue();
};

void TestMainForm::windowFrame()
{
    Harness h;
    QCOMPARE(h.form.objectName(), u"KVMainForm"_s);
    QCOMPARE(h.form.windowTitle(), u"Kelvaro"_s);
    // Placed where the settings say (their defaults here).
    QCOMPARE(h.form.geometry(), QRect(100, 100, 265, 471));
    QVERIFY(!h.form.windowIcon().isNull());
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    QVERIFY(!h.form.isMinimized());
    // The window cannot be made smaller than 240 x 220, and can be made that small.
    h.form.resize(100, 100);
    // QTRY waits for the window system to settle; the 100 x 100 request is raised to the 240 x 220
    // minimum.
    QTRY_COMPARE(h.form.height(), 220);
    QCOMPARE(h.form.width(), 240);
}

void TestMainForm::menuBarTitles()
{
    Harness h;
    QStringList titles;
    QStringList names;
    for (QAction *action : h.form.menuBar()->actions()) {
        titles.append(action->text());
        // Every menu-bar action is expected to own a menu; the object names checked below belong
        // to those menus, not to the actions.
        names.append(action->menu()->objectName());
    }
    QCOMPARE(titles, (QStringList{u"&Action"_s, u"&List"_s, u"&View"_s, u"&Tools"_s, u"&?"_s}));
    QCOMPARE(names, (QStringList{u"MenuAction"_s, u"MenuList"_s, u"MenuView"_s, u"MenuTools"_s,
                                 u"MenuHelp"_s}));
    QCOMPARE(h.form.menuBar()->objectName(), u"MainMenuToolbar"_s);
}

void TestMainForm::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");

    // Each string uses describeMenu's format: text, a tab and the portable shortcut, then any
    // flags.
    QTest::newRow("Action") << u"MenuAction"_s << QStringList{u"&Start Game\tCtrl+S"_s,
                                                              u"-"_s,
                                                              u"&Game Info\tCtrl+I (disabled)"_s,
                                                              u"&Open Game Directory\tCtrl+D"_s,
                                                              u"-"_s,
                                                              u"&Quit Kelvaro"_s};
    QTest::newRow("List") << u"MenuList"_s
                          << QStringList{u"&Add Entry\tCtrl+A"_s,
                                         u"&Import Installed Games...\tCtrl+Shift+I"_s,
                                         u"&Edit Gamelists\tCtrl+E"_s,
                                         u"-"_s,
                                         u"&Find Game...\tCtrl+F"_s,
                                         u"Remove selected &Game\tCtrl+Del (disabled)"_s,
                                         u"-"_s,
                                         u"&Sort List alphabetically\tF6"_s,
                                         u"&Reread Kelvaro.ini\tF5"_s};
    // Where the window's system menu cannot hold "Reset Window Position", the View
    // menu ends with it.
    QTest::newRow("View") << u"MenuView"_s
                          << QStringList{u"&Skin >"_s,  u"&Icons"_s, u"&List (checked)"_s,
                                         u"&Details"_s, u"-"_s,      u"Reset Window Position"_s};
    // The skin rows follow the switcher's menu order, and the first skin is expected to be the
    // checked one at start-up.
    QStringList skins = TSkinSwitcher::menuOrder();
    skins.first() += u" (checked)"_s;
    QTest::newRow("Skin") << u"MenuSkin"_s << skins;
    QTest::newRow("Tools") << u"MenuTools"_s
                           << QStringList{u"&Minimize to Notification Area\tF4"_s,
                                          u"&Settings\tCtrl+O"_s};
    QTest::newRow("?") << u"MenuHelp"_s << QStringList{u"&About"_s};
    QTest::newRow("list pop-up") << u"ListPopup"_s
                                 << QStringList{u"Icons"_s, u"List (checked)"_s, u"Details"_s,
                                                u"-"_s, u"Remove selected Game (disabled)"_s};
    // The restore entry is hidden while the window is shown; closing and
    // minimizeToNotificationArea check it from the other side.
    QTest::newRow("notification area") << u"TrayMenu"_s
                                       << QStringList{u"[TrayParametersEdit]"_s,
                                                      u"-"_s,
                                                      u"Add Entry"_s,
                                                      u"Edit List"_s,
                                                      u"Find Game..."_s,
                                                      u"-"_s,
                                                      u"Restore Kelvaro (hidden)"_s,
                                                      u"Quit Kelvaro"_s};
}

void TestMainForm::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    Harness h;
    auto *found = h.form.findChild<QMenu *>(menu);
    QVERIFY(found);
    QStringList expected = items;
    // Without the menu action, the separator and the reset entry are both dropped, so the six View
    // items become four ending at "&Details".
    if (menu == u"MenuView"_s && !h.form.MenuResetPosition)
        expected.resize(expected.size() - 2); // the system menu holds it
    QCOMPARE(describeMenu(found), expected);
}

void TestMainForm::menuPictures_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("picture");

    const char *items[] = {"MenuStartGame", "MenuInfo",      "MenuOpenDir",       "MenuQuit",
                           "MenuAddGame",   "MenuEditIni",   "MenuRemoveSelGame", "MenuSort",
                           "MenuReread",    "MenuMintotray", "MenuSettings",      "MenuAbout"};
    // The row index doubles as the picture index, so MenuStartGame expects picture 0 and MenuAbout
    // picture 11; the bound 12 is the array's length.
    for (int i = 0; i < 12; ++i)
        QTest::newRow(items[i]) << QString::fromLatin1(items[i]) << i;
    // Tray items reuse the pictures of their menu twins (add 4, edit 5, quit 3); restore takes 12,
    // the thirteenth picture counted below.
    QTest::newRow("TrayAddGame") << u"TrayAddGame"_s << 4;
    QTest::newRow("TrayEditList") << u"TrayEditList"_s << 5;
    QTest::newRow("TrayRestore") << u"TrayRestore"_s << 12;
    QTest::newRow("TrayQuit") << u"TrayQuit"_s << 3;
}

void TestMainForm::menuPictures()
{
    QFETCH(QString, item);
    QFETCH(int, picture);
    Harness h;
    QCOMPARE(h.form.MenuIconList.size(), 13);
    auto *action = h.form.findChild<QAction *>(item);
    QVERIFY(action);
    // Icons are compared as rendered 16 x 16 images; the isNull check keeps two empty pictures
    // from passing as equal.
    const QImage shown = action->icon().pixmap(16, 16).toImage();
    const QImage meant = h.form.MenuIconList.at(picture).pixmap(16, 16).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, meant);
}

void TestMainForm::removeShortcutFollowsActivation()
{
    Harness h;
    const QKeySequence ctrlDel(Qt::CTRL | Qt::Key_Delete);
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), ctrlDel);

    h.form.show();
    h.form.activateWindow();
    // The shortcut is checked only once the window is really active, since the tests below tie it
    // to activation.
    QVERIFY(QTest::qWaitForWindowActive(&h.form));
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), ctrlDel);

    // Another window becomes active: Ctrl+Del no longer removes a game.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // QTRY because the focus change arrives through events; while another window is active the
    // removal shortcut is cleared.
    QTRY_VERIFY(h.form.MenuRemoveSelGame->shortcut().isEmpty());

    h.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.form));
    // Reactivating the main window restores Ctrl+Del.
    QTRY_COMPARE(h.form.MenuRemoveSelGame->shortcut(), ctrlDel);
}

void TestMainForm::removeShortcutLeftToRenaming()
{
    Harness h;
    h.form.show();
    h.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.form));
    h.form.setRenaming(true);
    // Checked straight after the call with no waiting, so setRenaming must clear and restore the
    // shortcut synchronously.
    QVERIFY(h.form.MenuRemoveSelGame->shortcut().isEmpty());
    h.form.setRenaming(false);
    QCOMPARE(h.form.MenuRemoveSelGame->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TestMainForm::categoryBar()
{
    Harness h;
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    TCategoryBar *bar = h.form.GameCatToolbar;
    QCOMPARE(bar->objectName(), u"GameCatToolbar"_s);
    QCOMPARE(h.form.toolBarArea(bar), Qt::BottomToolBarArea);
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
    // Before the first read, the empty root's "Default" button, pressed.
    QCOMPARE(bar->buttonCount(), 1);
    QCOMPARE(bar->button(0)->text(), u"Default"_s);
    // The root's single button starts pressed, before any list file has been read.
    QVERIFY(bar->button(0)->isChecked());
    QVERIFY(bar->buttonWidget(0)->isVisible());
    // Between the main panel and the status bar.
    QVERIFY(bar->geometry().top() >= h.form.centralWidget()->geometry().bottom());
    QVERIFY(bar->geometry().bottom() <= h.form.statusBar()->geometry().top());
    // No menu to hide or move the bars.
    QCOMPARE(h.form.createPopupMenu(), nullptr);
}

void TestMainForm::statusBox()
{
    Harness h;
    QListWidget *box = h.form.GameStatusListBox;
    // The box holds exactly two fixed label rows.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->item(0)->text(), u"Game-exe:"_s);
    QCOMPARE(box->item(1)->text(), u"Status:"_s);
    QCOMPARE(box->height(), 25);
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    // Small text, two lines in the box's height.
    QVERIFY(QFontInfo(box->font()).pixelSize() < QFontInfo(h.form.font()).pixelSize());
    // Two lines of the box's font must fit the contents height, with two pixels of slack.
    QVERIFY(2 * QFontMetrics(box->font()).height() <= box->contentsRect().height() + 2);
    QCOMPARE(h.form.GameParametersEdit->placeholderText(), u"Enter Parameters"_s);
    QCOMPARE(h.form.StartButton->text(), u"Start selected Game"_s);
    QCOMPARE(h.form.GameListView->objectName(), u"GameListView"_s);
}

void TestMainForm::statusBar()
{
    // The date is read on both sides of construction, so a run that crosses midnight passes with
    // either day.
    const QDate dayBefore = QDate::currentDate();
    Harness h;
    const QDate dayAfter = QDate::currentDate();
    QCOMPARE(h.form.SBVersion->text(), u"Version 4.3.6"_s);
    QCOMPARE(h.form.VersionText, u"4.3.6"_s);
    QCOMPARE(h.form.BuildText, u"35"_s);

    const QLocale locale;
    QVERIFY(h.form.SBDate->text() == locale.toString(dayBefore, QLocale::ShortFormat) ||
            h.form.SBDate->text() == locale.toString(dayAfter, QLocale::ShortFormat));
    // The clock shows hours and minutes of now.
    const QTime shown = locale.toTime(
        h.form.SBTime->text(),
        locale.timeFormat(QLocale::ShortFormat).remove(QRegularExpression(u"[.:]?s+"_s)).trimmed());
    QVERIFY2(shown.isValid(), qPrintable(h.form.SBTime->text()));
    // A tolerance of 120 seconds covers a minute boundary passing between reading the clock and
    // checking it.
    QVERIFY(qAbs(shown.secsTo(QTime::currentTime())) < 120);

    // The clock ticks again when the next minute begins.
    QVERIFY(h.form.StatusTimer->isActive());
    // The timer's remaining time must be at most a minute, plus 100 ms of slack.
    QVERIFY(h.form.StatusTimer->remainingTime() <= 60000 + 100);

    // Left to right: version, time, date; the time field at least 65 wide.
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    // Origins are mapped into form coordinates, so widgets with different parents can be ordered
    // by x.
    auto x = [&](QWidget *w) { return w->mapTo(&h.form, QPoint(0, 0)).x(); };
    QVERIFY(x(h.form.SBVersion) < x(h.form.SBTime));
    QVERIFY(x(h.form.SBTime) < x(h.form.SBDate));
    QVERIFY(h.form.SBTime->width() >= 65);
    // Each field is at least as wide as its size hint, so none is squeezed.
    for (QLabel *field : {h.form.SBVersion, h.form.SBTime, h.form.SBDate})
        QVERIFY2(field->width() >= field->sizeHint().width(), qPrintable(field->objectName()));
}

void TestMainForm::statusBarUnderEverySkin()
{
    // At the window's first width every skin shows the whole version beside the time
    // and the date; at the least width (240, whatever the skin) the version gives way
    // with "…", its whole text in its tool tip, and the time and date stay whole.
    Harness h;
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    const int firstWidth = h.form.width();
    QCOMPARE(firstWidth, 265);
    auto *version = qobject_cast<ElidedLabel *>(h.form.SBVersion);
    QVERIFY(version);
    // The guard restores the default skin on every exit, including an early return from a failed
    // QVERIFY, so later tests do not inherit the last skin.
    const auto restore = qScopeGuard([] { ApplySkin(u"Default"_s); });
    for (const QString &skin : TSkinSwitcher::registeredNames()) {
        QVERIFY(ApplySkin(skin));
        // The previous iteration left the window at 240, so it is widened again before this skin
        // is measured.
        h.form.resize(firstWidth, h.form.height());
        QTRY_COMPARE(h.form.width(), firstWidth);
        // Posted layout requests are flushed so that geometries reflect the new skin before they
        // are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel *field : {h.form.SBVersion, h.form.SBTime, h.form.SBDate}) {
            QVERIFY2(field->width() >= field->sizeHint().width(),
                     qPrintable(u"%1: %2 is %3 wide of %4"_s.arg(skin, field->objectName())
                                    .arg(field->width())
                                    .arg(field->sizeHint().width())));
        }
        QVERIFY2(!version->isElided(), qPrintable(skin));
        // Inside the window.
        QVERIFY(h.form.SBDate->mapTo(&h.form, QPoint(h.form.SBDate->width(), 0)).x() <=
                h.form.width());

        // Asking for 100 lands on the 240 minimum, whatever the skin.
        h.form.resize(100, h.form.height());
        QTRY_COMPARE(h.form.width(), 240);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel *field : {h.form.SBTime, h.form.SBDate})
            QVERIFY2(field->width() >= field->sizeHint().width(),
                     qPrintable(skin + u": "_s + field->objectName()));
        QVERIFY(h.form.SBDate->mapTo(&h.form, QPoint(h.form.SBDate->width(), 0)).x() <= 240);
        // text() still returns the whole string at the least width; only the drawn text gives way.
        QCOMPARE(h.form.SBVersion->text(), u"Version 4.3.6"_s);
    }
}

void TestMainForm::layoutFollowsTheWindow()
{
    Harness h;
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));

    struct Snapshot
    {
        QRect box, list, edit, button, panel;
    };
    // The panel is read with rect(), so only its size counts, while the other parts are read with
    // geometry().
    auto snapshot = [&] {
        return Snapshot{h.form.GameStatusListBox->geometry(), h.form.GameListView->geometry(),
                        h.form.GameParametersEdit->geometry(), h.form.StartButton->geometry(),
                        h.form.MainPanel->rect()};
    };
    auto checkFixedParts = [&](const Snapshot &s) {
        QCOMPARE(s.box.topLeft(), QPoint(8, 8));
        QCOMPARE(s.box.width(), s.panel.width() - 16);
        QCOMPARE(s.list.topLeft(), QPoint(8, 40));
        QCOMPARE(s.list.width(), s.panel.width() - 16);
        QCOMPARE(s.edit.left(), 8);
        QCOMPARE(s.edit.width(), s.panel.width() - 16);
        QVERIFY(s.edit.top() > s.list.bottom());
        QVERIFY(s.button.top() > s.edit.bottom());
        // QRect::right() is left + width - 1: with a panel 265 wide, right is 256, which leaves
        // pixels 257 to 264, eight in all.
        QCOMPARE(s.button.right(), s.panel.width() - 9); // 8 from the right edge
        QVERIFY(s.button.width() >= 121);
        QVERIFY(s.button.height() >= 25);
    };

    const Snapshot small = snapshot();
    checkFixedParts(small);

    // From the size of the settings to a larger one.
    QCOMPARE(h.form.size(), QSize(265, 471));
    const QSize smallWindow = h.form.size();
    h.form.resize(600, 700);
    // Waiting on the panel's width means the new size has reached the layout, not just the window.
    QTRY_COMPARE(h.form.MainPanel->width(), 600);
    const Snapshot large = snapshot();
    checkFixedParts(large);
    // The list grows by exactly the window's growth: 600 - 265 = 335 wider and 700 - 471 = 229
    // taller.
    QCOMPARE(large.list.width() - small.list.width(), 600 - smallWindow.width());
    QCOMPARE(large.list.height() - small.list.height(), 700 - smallWindow.height());
    // The list takes all the growth; the fields keep their heights.
    QCOMPARE(large.list.height() - small.list.height(),
             large.panel.height() - small.panel.height());
    QCOMPARE(large.edit.height(), small.edit.height());
    QCOMPARE(large.button.size(), small.button.size());
    QCOMPARE(large.panel.height() - large.button.bottom(),
             small.panel.height() - small.button.bottom());
}

void TestMainForm::dialogs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("modal");

    // The last column says whether the command goes through the modal runner (edit, about) or
    // shows a modeless window (add, settings).
    QTest::newRow("&Add Entry") << u"MenuAddGame"_s << u"KVAddForm"_s << u"Add Entry..."_s << false;
    QTest::newRow("Add Entry (tray)")
        << u"TrayAddGame"_s << u"KVAddForm"_s << u"Add Entry..."_s << false;
    QTest::newRow("&Edit Gamelists")
        << u"MenuEditIni"_s << u"KVEditForm"_s << u"Edit Gamelist"_s << true;
    QTest::newRow("Edit List (tray)")
        << u"TrayEditList"_s << u"KVEditForm"_s << u"Edit Gamelist"_s << true;
    QTest::newRow("&Settings") << u"MenuSettings"_s << u"KVSettingsForm"_s << u"Settings"_s
                               << false;
    QTest::newRow("&About") << u"MenuAbout"_s << u"KVAboutForm"_s << u"About Kelvaro"_s << true;
}

void TestMainForm::dialogs()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(bool, modal);

    Harness h;
    QList<QDialog *> all{&h.add, &h.about, &h.settings, &h.edit};
    QDialog *dialog = nullptr;
    // The dialog is found by object name, and each of the four names is distinct.
    for (QDialog *d : all)
        if (d->objectName() == window)
            dialog = d;
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), caption);
    QVERIFY(!dialog->windowIcon().isNull());
    // No parent, so the harness, not the main window, owns these dialogs and their lifetime.
    QVERIFY(!dialog->parent()); // not owned by the main window

    // The command is assumed to exist; a wrong name would leave findChild returning null.
    h.form.findChild<QAction *>(command)->trigger();
    if (modal) {
        QCOMPARE(h.modals, QStringList{window});
        QCOMPARE(h.modalWasModal, QList<bool>{true});
        // A modal dialog goes only through the recording runner, so it never becomes visible.
        QVERIFY(!dialog->isVisible());
    } else {
        QVERIFY(h.modals.isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
    }
    // Triggering one command must not show any of the other dialogs.
    for (QDialog *other : all)
        if (other != dialog)
            QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
    // No prompt may appear along the way.
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainForm::viewMode_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");

    // Modes are indexed 0 icons, 1 list, 2 details, matching the positions in the action lists
    // below.
    QTest::newRow("&Icons") << u"MenuViewIcons"_s << 0;
    QTest::newRow("&List") << u"MenuViewList"_s << 1;
    QTest::newRow("&Details") << u"MenuViewDetails"_s << 2;
    QTest::newRow("Icons (pop-up)") << u"PopupIcons"_s << 0;
    QTest::newRow("Details (pop-up)") << u"PopupDetails"_s << 2;
}

void TestMainForm::viewMode()
{
    QFETCH(QString, item);
    QFETCH(int, mode);
    Harness h;
    // Start from another mode than the one chosen.
    h.form.PopupListChangeClick(mode == 1 ? h.form.PopupIcons : h.form.PopupList);

    h.form.findChild<QAction *>(item)->trigger();
    QCOMPARE(h.form.Settings.DefaultListMode, mode);
    const QList<QAction *> popup{h.form.PopupIcons, h.form.PopupList, h.form.PopupDetails};
    const QList<QAction *> view{h.form.MenuViewIcons, h.form.MenuViewList, h.form.MenuViewDetails};
    // Exactly one item per group is checked, and the pop-up and View groups agree.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(popup.at(i)->isChecked(), i == mode);
        QCOMPARE(view.at(i)->isChecked(), i == mode);
    }
}

void TestMainForm::resetWindowPosition()
{
    Harness h;
    // When the system menu holds the command there is no action to trigger, so the test is
    // skipped.
    if (!h.form.MenuResetPosition)
        QSKIP("the window's system menu holds the command here");
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    h.form.move(300, 200);
    QTRY_COMPARE(h.form.pos(), QPoint(300, 200));
    h.form.MenuResetPosition->trigger();
    // Reset moves the window to 30,30, not to the position stored in the settings.
    QTRY_COMPARE(h.form.pos(), QPoint(30, 30));
}

void TestMainForm::quitCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("&Quit Kelvaro") << u"MenuQuit"_s;
    QTest::newRow("Quit Kelvaro (tray)") << u"TrayQuit"_s;
}

void TestMainForm::quitCommands()
{
    QFETCH(QString, command);
    Harness h;
    QStringList steps;
    // Steps are recorded, so the check proves the quit tasks run exactly once before exit code 0
    // is recorded.
    h.app.setQuitTasks([&] { steps.append(u"QuitTasks"_s); });
    h.form.findChild<QAction *>(command)->trigger();
    QCOMPARE(steps, QStringList{u"QuitTasks"_s});
    QCOMPARE(h.exitCodes, QList<int>{0});
}

void TestMainForm::closing_data()
{
    QTest::addColumn<int>("minTrayQuit");
    QTest::addColumn<bool>("quits");

    QTest::newRow("MinTrayQuit 0: close quits") << 0 << true;
    // Only 1 makes closing minimise; 2 behaves like 0.
    QTest::newRow("MinTrayQuit 2 counts as off") << 2 << true;
    QTest::newRow("MinTrayQuit 1: close minimises") << 1 << false;
}

void TestMainForm::closing()
{
    QFETCH(int, minTrayQuit);
    QFETCH(bool, quits);
    Harness h;
    // The setting is changed on the live form after construction and before the close.
    h.form.Settings.MinTrayQuit = minTrayQuit;
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    h.form.close();
    // An exit code is recorded only when closing quits, and then it is 0.
    QCOMPARE(h.exitCodes, quits ? QList<int>{0} : QList<int>{});
    // Into the notification area instead of quitting.
    QCOMPARE(h.form.isVisible(), quits);
    QCOMPARE(h.form.TrayIconShown(), !quits);
    QCOMPARE(h.form.TrayRestore->isVisible(), !quits);
}

void TestMainForm::minimizeToNotificationArea()
{
    Harness h;
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    h.form.MenuMintotray->trigger();
    QVERIFY(!h.form.isVisible());
    QVERIFY(h.form.TrayIcon->isShown());
    QCOMPARE(h.form.TrayIcon->toolTip(), u"Kelvaro"_s);
    // Minimising stores 2 in the settings and writes it to the backend as the text "2".
    QCOMPARE(h.form.Settings.MinToTray, 2);
    QCOMPARE(h.store.text(u"MinToTray"_s), u"2"_s);
    QVERIFY(h.exitCodes.isEmpty());

    // Restored by a double click on the icon.
    Q_EMIT h.form.TrayIcon->restoreRequested();
    QVERIFY(h.form.isVisible());
    QVERIFY(!h.form.isMinimized());
    QVERIFY(!h.form.TrayIcon->isShown());
    QVERIFY(!h.form.TrayRestore->isVisible());
    // Restoring resets the value to 0, and it also hides both the tray icon and the restore entry.
    QCOMPARE(h.form.Settings.MinToTray, 0);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainForm::catalogueHost()
{
    Harness h;
    // Every check below goes through the CatalogueHost interface rather than the form's own type.
    CatalogueHost &host = h.form;
    QCOMPARE(host.programDir(), h.programDir());
    QVERIFY(host.programDir().endsWith(QDir::separator()));
    QCOMPARE(host.rootList().Name, u"RootList"_s);
    QCOMPARE(host.rootList().IconLocation, QString());
    QCOMPARE(host.rootList().FileName, h.programDir() + u"Kelvaro.ini"_s);
    // The root list is empty, named, and has no icon before the first read.
    QCOMPARE(host.rootList().Count(), 0);
    QCOMPARE(host.autoSort(), 0);
    QCOMPARE(&host.prompter(), static_cast<Prompter *>(&h.prompter));
    QCOMPARE(host.mainForm(), static_cast<QObject *>(&h.form));
    QCOMPARE(host.addForm(), static_cast<QObject *>(&h.add));
    // The call reaches the terminator installed by the harness, so the count rises to 1 and the
    // process stays alive.
    host.terminateApplication();
    QCOMPARE(h.terminations, 1);
}

void TestMainForm::rereadReadsTheCatalogue()
{
    Harness h;
    // One game section and one category section; describe shows the category as "Cat[]" because it
    // has no entries.
    QVERIFY(writeListFile(h.dir.filePath(u"Kelvaro.ini"_s),
                          gameSection(u"Abe"_s) + categorySection(u"Cat"_s, u"Cat.ini"_s)));
    h.form.MenuReread->trigger();
    QCOMPARE(describe(h.form.rootList()), u"Abe, Cat[]"_s);
    QCOMPARE(h.form.GameCatToolbar->buttonCount(), 2);
    // After the reread, the first button is pressed again.
    QVERIFY(h.form.GameCatToolbar->button(0)->isChecked());
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(h.terminations, 0);

    // A list file that cannot be read ends the run, as at start-up.
    QVERIFY(QFile::remove(h.dir.filePath(u"Kelvaro.ini"_s)));
    // A directory of the same name takes the file's place, so reading it fails.
    QVERIFY(QDir(h.dir.path()).mkpath(u"Kelvaro.ini"_s));
    h.form.MenuReread->trigger();
    QCOMPARE(h.prompter.records.size(), 1);
    QCOMPARE(h.prompter.records.first().caption, u"Error"_s);
    // The failure shows one "Error" prompt and then triggers the counted termination.
    QCOMPARE(h.terminations, 1);
}

KELVARO_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"

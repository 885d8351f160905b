#include "app/KVAppUnit.h"
#include "app/Startup.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/NativeWindow.h"
#include "mainwindow/NotificationIcon.h"
#include "settings/SettingsTable.h"
#include "settings/SkinSwitcher.h"
#include "support/FakePrompter.h"
#include "support/FakeSettingsBackend.h"
#include "support/FakeShellLauncher.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString ReadingError = u"Error reading Registry Settings - loading defaults."_s;
const QString WritingError = u"Error writing Registry Settings."_s;

// The main window on a settings store of its own, with the application form behind
// its quit commands. The store is prepared before the window reads it.
struct Harness
{
    explicit Harness(const std::function<void(FakeSettingsBackend &)> &prepare =
                         [](FakeSettingsBackend &store) { store.fillDefaults(); })
        : app([this](int code) { exitCodes.append(code); })
    {
        prepare(store);
        TKVMainForm::Setup setup;
        setup.programDir = QDir::toNativeSeparators(dir.path() + u'/');
        setup.settings = &store;
        setup.notificationAreaAvailable = [] { return true; };
        form = std::make_unique<TKVMainForm>(prompter, launcher, std::move(setup));
        ConnectQuit(app, *form);
    }

    QStringList messages() const
    {
        QStringList result;
        for (const FakePrompter::Record &record : prompter.records)
            result.append(record.owner + u'|' + record.caption + u'|' + record.text);
        return result;
    }

    static QString message(const QString &text) { return u"KVMainForm|Error|"_s + text; }

    QTemporaryDir dir;
    FakeSettingsBackend store;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    QList<int> exitCodes;
    TKVAppForm app;
    std::unique_ptr<TKVMainForm> form;
};

KelvaroSettings defaultsWithSkin(const QString &skin)
{
    KelvaroSettings values = DefaultSettings();
    values.KVSkin = skin;
    return values;
}

// A colour with its opacity as it shows over an opaque background.
QColor overBackground(const QColor &color, const QColor &background)
{
    const float alpha = color.alphaF();
    const auto over = [alpha](float c, float b) { return c * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(over(color.redF(), background.redF()),
                            over(color.greenF(), background.greenF()),
                            over(color.blueF(), background.blueF()));
}

// The contrast ratio of two opaque colours, from 1 (none) to 21 (black and white), by
// their relative luminance (WCAG 2).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
               0.0722 * linear(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The window's state each time it is shown (handed to the window system).
class StatesAtShow : public QObject
{
public:
    explicit StatesAtShow(QWidget &window) : m_window(window) { window.installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window taken out of the minimised state is sent a show event too, marked
        // as coming from the window system.
        if (watched == &m_window && event->type() == QEvent::Show && !event->spontaneous())
            states.append(m_window.windowState());
        return false;
    }

    QList<Qt::WindowStates> states;

private:
    QWidget &m_window;
};

bool allTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return !image.isNull();
}

} // namespace

// LoadSettings and SaveSettings of the main window, and the window's states as the
// commands and the notification-area icon drive them.
class TestMainSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reading
    void firstStartWritesTheDefaults();
    void missingValue_data();
    void missingValue();
    void unreadableStore_data();
    void unreadableStore();
    void valuesWrittenBackInTheirForm_data();
    void valuesWrittenBackInTheirForm();
    void settingsAreApplied();
    void listColorsFollowTheDesktop();
    void placeholderReadsOnTheListColors_data();
    void placeholderReadsOnTheListColors();
    void unknownViewModeShowsTheList();

    // Writing
    void savedFromTheWindow();
    void maximisedWindowSavesItsNormalRectangle();
    void savedStateMinimisedStartsMinimised();
    void placementKeptWhenNotSaved();
    void minimisedWindowStaysMinimisedWhenSettingsAreApplied();
    void storeThatCannotBeWritten();
    void skinMenu();

    // The notification area
    void trayPicture_data();
    void trayPicture();
    void aTrayKeepsTheIconAndDropsTheTaskbarButton();
    void iconMouse();
    void iconOfAStatusNotifierHost_data();
    void iconOfAStatusNotifierHost();
    void windowManagerMinimise_data();
    void windowManagerMinimise();
    void minimiseWithModalDialogIsSwallowed();
    void quitFromTheNotificationArea();
    void sessionEndSavesAsAtQuit();
    void resetWindowPositionInEveryState();
};

// ---- Reading ----

void TestMainSettings::firstStartWritesTheDefaults()
{
    Harness h([](FakeSettingsBackend &) {}); // no key at all
    QCOMPARE(h.messages(), QStringList{Harness::message(ReadingError)});
    QVERIFY(h.form->Settings == defaultsWithSkin(u"Default"_s));
    // All 22 values are stored; the window's place as it was when they were written.
    QCOMPARE(h.store.values.size(), 22);
    QCOMPARE(h.store.text(u"SavedWidth"_s), u"240"_s);
    QCOMPARE(h.store.text(u"SavedHeight"_s), u"458"_s);
    QCOMPARE(h.store.text(u"ListColor"_s), u"clWindow"_s);
    // Then the window takes the defaults.
    QCOMPARE(h.form->geometry(), QRect(100, 100, 265, 471));

    // The next start reads them without a message: the same settings, the window's
    // place as it was written.
    h.prompter.records.clear();
    h.form->LoadSettings();
    QVERIFY(h.prompter.records.isEmpty());
    KelvaroSettings expected = defaultsWithSkin(u"Default"_s);
    expected.SavedLeft = h.store.text(u"SavedLeft"_s).toInt();
    expected.SavedTop = h.store.text(u"SavedTop"_s).toInt();
    expected.SavedWidth = 240;
    expected.SavedHeight = 458;
    QVERIFY(h.form->Settings == expected);
}

void TestMainSettings::missingValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("message");
    for (const SettingRow &row : SettingsTable()) {
        const QString name = row.name.toString();
        QTest::newRow(qPrintable(name))
            << name << (name != u"KVSkin"_s && name != u"TrayIconFile"_s);
    }
}

void TestMainSettings::missingValue()
{
    QFETCH(QString, name);
    QFETCH(bool, message);
    Harness h([&](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"MinToTray"_s, u"1"_s);
        store.setText(u"SavedLeft"_s, u"150"_s);
        store.setText(u"KVSkin"_s, u"Roma"_s);
        store.setText(u"TrayIconFile"_s, u"tray.ico"_s);
        store.remove(name);
    });
    if (message) {
        QCOMPARE(h.messages(), QStringList{Harness::message(ReadingError)});
        // Every setting goes back to its default, not only the missing one.
        QVERIFY(h.form->Settings == defaultsWithSkin(u"Default"_s));
        QCOMPARE(h.form->KVSkin->currentName(), u"Default"_s);
        QCOMPARE(h.form->geometry(), QRect(100, 100, 265, 471));
        QCOMPARE(h.store.values.size(), 22);
    } else {
        QVERIFY(h.prompter.records.isEmpty());
        QCOMPARE(h.form->Settings.MinToTray, 1);
        QCOMPARE(h.form->geometry().left(), 150);
        QCOMPARE(h.form->KVSkin->currentName(), name == u"KVSkin"_s ? u"Default"_s : u"Roma"_s);
        QCOMPARE(h.form->Settings.TrayIconFile,
                 name == u"TrayIconFile"_s ? QString() : u"tray.ico"_s);
    }
}

void TestMainSettings::unreadableStore_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("value of another kind")
        << u"ATray as a number"_s << QStringList{Harness::message(ReadingError)};
    QTest::newRow("malformed text")
        << u"SavedTop holds 1O0"_s << QStringList{Harness::message(ReadingError)};
    QTest::newRow("failing read") << u"7th read fails"_s
                                  << QStringList{Harness::message(ReadingError)};
    // A key that cannot be opened cannot be written either.
    QTest::newRow("failing open") << u"open fails"_s
                                  << QStringList{Harness::message(ReadingError),
                                                 Harness::message(WritingError)};
}

void TestMainSettings::unreadableStore()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    Harness h([&](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"KVSkin"_s, u"Roma"_s);
        if (fault == u"ATray as a number"_s)
            store.setText(u"ATray"_s, u"1"_s, FakeSettingsBackend::Kind::Number);
        else if (fault == u"SavedTop holds 1O0"_s)
            store.setText(u"SavedTop"_s, u"1O0"_s);
        else if (fault == u"7th read fails"_s)
            store.failReadAt = 7;
        else
            store.failOpen = true;
    });
    QCOMPARE(h.messages(), messages);
    QVERIFY(h.form->Settings == defaultsWithSkin(u"Default"_s));
    QCOMPARE(h.form->KVSkin->currentName(), u"Default"_s);
    if (fault != u"open fails"_s)
        QCOMPARE(h.store.lines().size(), 22);
    if (fault == u"ATray as a number"_s) // replaced by a text value
        QCOMPARE(h.store.values.value(u"ATray"_s).kind, FakeSettingsBackend::Kind::Text);
}

void TestMainSettings::valuesWrittenBackInTheirForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("writtenBack");

    QTest::newRow("clWindow in lower case") << u"ListColor"_s << u"clwindow"_s << u"clWindow"_s;
    QTest::newRow("white as a number") << u"ListColor"_s << u"16777215"_s << u"clWhite"_s;
    QTest::newRow("colour without a name")
        << u"ListTextColor"_s << u"$00C08040"_s << u"$00C08040"_s;
    QTest::newRow("DisableCMSGS 2") << u"DisableCMSGS"_s << u"2"_s << u"2"_s;
    QTest::newRow("hexadecimal integer") << u"NameColumnWidth"_s << u"$40"_s << u"64"_s;
    QTest::newRow("unknown skin") << u"KVSkin"_s << u"Bogus"_s << u"Default"_s;
    QTest::newRow("skin in another case") << u"KVSkin"_s << u"nexosx"_s << u"NexosX"_s;
    QTest::newRow("empty skin") << u"KVSkin"_s << QString() << u"Default"_s;
    QTest::newRow("tray picture as typed")
        << u"TrayIconFile"_s << u"C:\\icons\\set.dll,3"_s << u"C:\\icons\\set.dll,3"_s;
}

void TestMainSettings::valuesWrittenBackInTheirForm()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, writtenBack);
    Harness h([&](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(name, stored);
    });
    QVERIFY(h.prompter.records.isEmpty());
    h.form->SaveSettings();
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(h.store.text(name), writtenBack);
}

void TestMainSettings::settingsAreApplied()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"DefaultListMode"_s, u"2"_s);
        store.setText(u"ListColor"_s, u"$00C08040"_s);
        store.setText(u"ListTextColor"_s, u"clRed"_s);
        store.setText(u"SavedTop"_s, u"60"_s);
        store.setText(u"SavedLeft"_s, u"70"_s);
        store.setText(u"SavedHeight"_s, u"500"_s);
        store.setText(u"SavedWidth"_s, u"400"_s);
        store.setText(u"NameColumnWidth"_s, u"111"_s);
        store.setText(u"FileColumnWidth"_s, u"122"_s);
        store.setText(u"ParameterColumnWidth"_s, u"133"_s);
        store.setText(u"ListIconViewStyle"_s, u"1"_s);
        store.setText(u"ListIconWrapText"_s, u"0"_s);
        store.setText(u"KVSkin"_s, u"Whidbey"_s);
    });
    TKVMainForm &form = *h.form;
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(form.GameListView->viewMode(), 2);
    QVERIFY(form.PopupDetails->isChecked());
    QVERIFY(form.MenuViewDetails->isChecked());
    for (QWidget *control : std::initializer_list<QWidget *>{
             form.GameListView, form.GameStatusListBox, form.GameParametersEdit}) {
        QCOMPARE(control->palette().color(QPalette::Base), QColor(0x40, 0x80, 0xC0));
        QCOMPARE(control->palette().color(QPalette::Text), QColor(255, 0, 0));
    }
    QCOMPARE(form.geometry(), QRect(70, 60, 400, 500));
    QCOMPARE(form.GameListView->columnWidth(0), 111);
    QCOMPARE(form.GameListView->columnWidth(1), 122);
    QCOMPARE(form.GameListView->columnWidth(2), 133);
    QCOMPARE(form.GameListView->iconArrangement(), 1);
    QVERIFY(!form.GameListView->wrapText());
    QCOMPARE(form.KVSkin->currentName(), u"Whidbey"_s);

    // Values outside their range leave the list as it is.
    h.store.setText(u"ListIconViewStyle"_s, u"5"_s);
    h.store.setText(u"ListIconWrapText"_s, u"-1"_s);
    form.LoadSettings();
    QCOMPARE(form.GameListView->iconArrangement(), 1);
    QVERIFY(!form.GameListView->wrapText());
}

void TestMainSettings::listColorsFollowTheDesktop()
{
    Harness h; // clWindow and clWindowText
    const QPalette original = QApplication::palette();
    QPalette theme = original;
    theme.setColor(QPalette::Base, QColor(10, 20, 30));
    theme.setColor(QPalette::Text, QColor(200, 210, 220));
    QApplication::setPalette(theme);
    QTRY_COMPARE(h.form->GameListView->palette().color(QPalette::Base), QColor(10, 20, 30));
    QCOMPARE(h.form->GameParametersEdit->palette().color(QPalette::Text), QColor(200, 210, 220));
    QApplication::setPalette(original);
    QTRY_COMPARE(h.form->GameListView->palette().color(QPalette::Base),
                 original.color(QPalette::Base));
}

void TestMainSettings::placeholderReadsOnTheListColors_data()
{
    QTest::addColumn<QString>("listColor");
    QTest::addColumn<QString>("listTextColor");
    QTest::newRow("the theme's") << u"clWindow"_s << u"clWindowText"_s;
    QTest::newRow("yellow on navy") << u"clNavy"_s << u"clYellow"_s;
    QTest::newRow("white on black") << u"clBlack"_s << u"clWhite"_s;
    QTest::newRow("dark on light") << u"clCream"_s << u"clMaroon"_s;
}

void TestMainSettings::placeholderReadsOnTheListColors()
{
    QFETCH(QString, listColor);
    QFETCH(QString, listTextColor);
    Harness h;
    // Chosen in the Settings dialog: stored, then read back.
    h.store.setText(u"ListColor"_s, listColor);
    h.store.setText(u"ListTextColor"_s, listTextColor);
    h.form->LoadSettings();

    // "Enter Parameters" stands apart from the background and from typed text alike.
    const QLineEdit *field = h.form->GameParametersEdit;
    QVERIFY(!field->placeholderText().isEmpty());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = field->palette().color(group, QPalette::Base);
        const QColor text = field->palette().color(group, QPalette::Text);
        const QColor hint =
            overBackground(field->palette().color(group, QPalette::PlaceholderText), base);
        QVERIFY2(contrast(hint, base) >= 3.0, qPrintable(hint.name() + u" on "_s + base.name()));
        QVERIFY2(contrast(hint, text) >= 2.0, qPrintable(hint.name() + u" and "_s + text.name()));
    }
}

void TestMainSettings::unknownViewModeShowsTheList()
{
    // Only the three view commands are ever carried out, whatever the stored number.
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"DefaultListMode"_s, u"4"_s);
    });
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(h.form->GameListView->viewMode(), 1);
    QVERIFY(h.form->PopupList->isChecked());
}

// ---- Writing ----

void TestMainSettings::savedFromTheWindow()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(210, 120, 330, 440);
    QTRY_COMPARE(form.geometry(), QRect(210, 120, 330, 440));
    form.GameListView->setColumnWidth(1, 77);
    form.KVSkin->setSkin(u"Eos"_s);
    form.Settings.AutoSort = 1;
    const KelvaroSettings before = form.Settings;
    h.store.log.clear();

    form.SaveSettings();
    QVERIFY(h.prompter.records.isEmpty());
    QCOMPARE(h.store.writtenNames().size(), 22);
    QCOMPARE(h.store.text(u"SavedTop"_s), u"120"_s);
    QCOMPARE(h.store.text(u"SavedLeft"_s), u"210"_s);
    QCOMPARE(h.store.text(u"SavedHeight"_s), u"440"_s);
    QCOMPARE(h.store.text(u"SavedWidth"_s), u"330"_s);
    QCOMPARE(h.store.text(u"SavedState"_s), u"0"_s);
    QCOMPARE(h.store.text(u"FileColumnWidth"_s), u"77"_s);
    QCOMPARE(h.store.text(u"KVSkin"_s), u"Eos"_s);
    QCOMPARE(h.store.text(u"AutoSort"_s), u"1"_s);
    // Saving changes no field.
    QVERIFY(form.Settings == before);
    QCOMPARE(form.Settings.FileColumnWidth, 200);

    // Read back, the window comes where it was.
    form.setGeometry(300, 300, 300, 300);
    form.LoadSettings();
    QTRY_COMPARE(form.geometry(), QRect(210, 120, 330, 440));
}

void TestMainSettings::maximisedWindowSavesItsNormalRectangle()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(110, 90, 300, 400);
    QTRY_COMPARE(form.geometry(), QRect(110, 90, 300, 400));
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    QTRY_VERIFY(form.geometry() != QRect(110, 90, 300, 400));
    form.SaveSettings();
    QCOMPARE(h.store.text(u"SavedState"_s), u"2"_s);
    QCOMPARE(h.store.lines().mid(9, 4), (QStringList{u"SavedTop=90"_s, u"SavedLeft=110"_s,
                                                     u"SavedHeight=400"_s, u"SavedWidth=300"_s}));

    // The next start shows it maximised; restoring returns to that rectangle.
    Harness next([&](FakeSettingsBackend &store) { store.values = h.store.values; });
    next.form->ApplyStartMode();
    QTRY_VERIFY(next.form->isMaximized());
    next.form->showNormal();
    QTRY_COMPARE(next.form->geometry(), QRect(110, 90, 300, 400));

    // A window minimised is saved as normal.
    next.form->showMinimized();
    QTRY_VERIFY(next.form->isMinimized());
    next.form->SaveSettings();
    QCOMPARE(next.store.text(u"SavedState"_s), u"0"_s);
}

void TestMainSettings::savedStateMinimisedStartsMinimised()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"SavedState"_s, u"1"_s);
    });
    QVERIFY(!h.form->isVisible());
    h.form->ApplyStartMode();
    QVERIFY(h.form->isVisible());
    QVERIFY(h.form->isMinimized());
    // Minimised by its settings, not by the user: it stays on the taskbar whatever
    // MinToTray says, and is saved as a normal window.
    QVERIFY(!h.form->TrayIconShown());
    h.form->SaveSettings();
    QCOMPARE(h.store.text(u"SavedState"_s), u"0"_s);
}

void TestMainSettings::placementKeptWhenNotSaved()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"SaveWindowPos"_s, u"0"_s);
        store.setText(u"SavedTop"_s, u"44"_s);
        store.setText(u"SavedLeft"_s, u"55"_s);
    });
    QCOMPARE(h.form->geometry().topLeft(), QPoint(55, 44));
    h.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
    h.form->setGeometry(400, 300, 300, 300);
    QTRY_COMPARE(h.form->geometry().topLeft(), QPoint(400, 300));
    h.store.log.clear();
    h.form->QuitTasks();
    QCOMPARE(h.store.writtenNames().size(), 17);
    QVERIFY(!h.store.writtenNames().contains(u"SavedTop"_s));
    QCOMPARE(h.store.text(u"SavedTop"_s), u"44"_s);

    // The next start places the window where the values say.
    Harness next([&](FakeSettingsBackend &store) { store.values = h.store.values; });
    QCOMPARE(next.form->geometry().topLeft(), QPoint(55, 44));
}

void TestMainSettings::minimisedWindowStaysMinimisedWhenSettingsAreApplied()
{
    // "OK" in the Settings dialog stores the settings and reads them back. A window the
    // user minimised meanwhile is stored as a normal one, and stays minimised: shown
    // again, it would come up in front of other programs' windows. It comes back at
    // its place.
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(120, 80, 300, 400);
    QTRY_COMPARE(form.geometry(), QRect(120, 80, 300, 400));
    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());
    StatesAtShow shows(form);
    form.SaveSettings();
    QCOMPARE(h.store.text(u"SavedState"_s), u"0"_s);
    form.LoadSettings();
    QCoreApplication::processEvents();
    QVERIFY(form.isMinimized());
    QVERIFY(form.isVisible());
    QVERIFY(shows.states.isEmpty());
    form.showNormal();
    QTRY_COMPARE(form.geometry(), QRect(120, 80, 300, 400));

    // A window that is not minimised takes the stored state as before.
    h.store.setText(u"SavedState"_s, u"2"_s);
    form.LoadSettings();
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(!form.isMinimized());
}

void TestMainSettings::storeThatCannotBeWritten()
{
    Harness h;
    h.store.failAllWrites = true;
    h.form->Settings.DisableCMSGS = 1;
    h.form->SaveSettings();
    QCOMPARE(h.messages(), QStringList{Harness::message(WritingError)});
    h.form->SaveSettings();
    QCOMPARE(h.messages().size(), 2); // once per save
    // The settings in memory stay in force.
    QCOMPARE(h.form->Settings.DisableCMSGS, 1);
    QCOMPARE(h.store.text(u"DisableCMSGS"_s), u"0"_s);

    // A failure part of the way: the values before it are stored, one message.
    h.store.failAllWrites = false;
    h.store.writes = 0;
    h.store.failWriteAt = 4;
    h.form->Settings.MinToTray = 2;
    h.form->Settings.MinTrayQuit = 1;
    h.form->SaveSettings();
    QCOMPARE(h.messages().size(), 3);
    QCOMPARE(h.store.text(u"MinToTray"_s), u"2"_s);
    QCOMPARE(h.store.text(u"MinTrayQuit"_s), u"0"_s);
}

void TestMainSettings::skinMenu()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"KVSkin"_s, u"roma"_s);
    });
    auto checked = [&] {
        QStringList names;
        for (QAction *item : h.form->MenuSkin->actions())
            if (item->isChecked())
                names.append(item->text());
        return names;
    };
    QCOMPARE(checked(), QStringList{u"Roma"_s});
    h.form->findChild<QAction *>(u"MenuSkinOffice2003"_s)->trigger();
    QCOMPARE(h.form->KVSkin->currentName(), u"Office2003"_s);
    QCOMPARE(checked(), QStringList{u"Office2003"_s});
    // A choice reaches the store with the next save only.
    QCOMPARE(h.store.text(u"KVSkin"_s), u"roma"_s);
    h.form->SaveSettings();
    QCOMPARE(h.store.text(u"KVSkin"_s), u"Office2003"_s);
    // Reading the settings switches back to the stored skin.
    h.store.setText(u"KVSkin"_s, u"Dream"_s);
    h.form->LoadSettings();
    QCOMPARE(checked(), QStringList{u"Dream"_s});
}

// ---- The notification area ----

void TestMainSettings::trayPicture_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected"); // "own", "transparent" or "red"
    QTest::newRow("empty: the window's icon") << QString() << u"own"_s;
    QTest::newRow("missing file: transparent") << u"nothing-here.ico"_s << u"transparent"_s;
    QTest::newRow("icon file, relative") << u"tray.ico"_s << u"red"_s;
}

void TestMainSettings::trayPicture()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    Harness h([&](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"TrayIconFile"_s, location);
    });
    QVERIFY(IconFixtures::writeFile(h.dir.filePath(u"tray.ico"_s),
                                    IconFixtures::icoFile({{16, 16, 32, Qt::red, false, true}})));
    h.form->LoadSettings(); // the icon file exists now
    const QImage shown = h.form->TrayIcon->picture().pixmap(16, 16).toImage();
    if (expected == u"own"_s) {
        QCOMPARE(shown, h.form->windowIcon().pixmap(16, 16).toImage());
    } else if (expected == u"transparent"_s) {
        QVERIFY(allTransparent(shown));
    } else {
        QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::red));
    }
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainSettings::aTrayKeepsTheIconAndDropsTheTaskbarButton()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"ATray"_s, u"1"_s);
    });
    TKVMainForm &form = *h.form;
    // From the settings on, before the window is shown.
    QVERIFY(form.TrayIconShown());
    QVERIFY(!HasTaskbarButton(form));
    form.ApplyStartMode();
    QVERIFY(form.isVisible());
    QVERIFY(form.TrayIcon->isShown());

    // Restoring keeps the icon; the icon's menu works while the window is shown.
    form.MenuMintotray->trigger();
    QVERIFY(!form.isVisible());
    form.TrayRestoreClick();
    QVERIFY(form.isVisible());
    QVERIFY(form.TrayIconShown());

    // Turned off as the Settings dialog does: the button is back, the icon goes.
    form.Settings.ATray = 0;
    form.SaveSettings();
    form.LoadSettings();
    QVERIFY(!form.TrayIconShown());
    QVERIFY(HasTaskbarButton(form));
    QVERIFY(form.isVisible());
}

void TestMainSettings::iconMouse()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.MenuMintotray->trigger();
    QVERIFY(!form.isVisible());
    QSystemTrayIcon *icon = form.TrayIcon->systemTrayIcon();
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), u"Kelvaro"_s);

    // A single left click and the middle button do nothing.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::MiddleClick);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.TrayMenu->isVisible());

    // The right button opens the menu, "Restore Kelvaro" in it.
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(form.TrayMenu->isVisible());
    QVERIFY(form.TrayRestore->isVisible());
    form.TrayMenu->hide();

    // A double click restores.
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(form.isVisible());
    QVERIFY(!icon->isVisible());
    QVERIFY(!form.TrayRestore->isVisible());
}

// What the icon makes of Qt's reports, in an X11 system tray and as a status-notifier
// item, whose host reports its primary click as a trigger and never a double click.
void TestMainSettings::iconOfAStatusNotifierHost_data()
{
    QTest::addColumn<bool>("statusNotifier");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("restores");
    QTest::addColumn<bool>("menu");
    using R = QSystemTrayIcon;
    QTest::newRow("tray: single click") << false << int(R::Trigger) << false << false;
    QTest::newRow("tray: double click") << false << int(R::DoubleClick) << true << false;
    QTest::newRow("notifier: primary activation") << true << int(R::Trigger) << true << false;
    QTest::newRow("notifier: double click") << true << int(R::DoubleClick) << true << false;
    QTest::newRow("notifier: secondary activation")
        << true << int(R::MiddleClick) << false << false;
    QTest::newRow("notifier: context menu") << true << int(R::Context) << false << true;
}

void TestMainSettings::iconOfAStatusNotifierHost()
{
    QFETCH(bool, statusNotifier);
    QFETCH(int, reason);
    QFETCH(bool, restores);
    QFETCH(bool, menu);
    TNotificationIcon icon([] { return true; }, nullptr, statusNotifier);
    QCOMPARE(icon.activationRestores(), statusNotifier);
    QSignalSpy restore(&icon, &TNotificationIcon::restoreRequested);
    QSignalSpy popup(&icon, &TNotificationIcon::menuRequested);
    Q_EMIT icon.systemTrayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(restore.size(), restores ? 1 : 0);
    QCOMPARE(popup.size(), menu ? 1 : 0);
}

void TestMainSettings::windowManagerMinimise_data()
{
    QTest::addColumn<int>("minToTray");
    QTest::addColumn<bool>("inNotificationArea");
    QTest::newRow("MinToTray 0: stays minimised") << 0 << false;
    QTest::newRow("MinToTray 1: into the notification area") << 1 << true;
}

void TestMainSettings::windowManagerMinimise()
{
    QFETCH(int, minToTray);
    QFETCH(bool, inNotificationArea);
    Harness h([&](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"MinToTray"_s, QString::number(minToTray));
    });
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    h.store.log.clear();
    // The title bar's button: the window system minimises the window and says so.
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_COMPARE(form.isVisible(), !inNotificationArea);
    QCOMPARE(form.TrayIconShown(), inNotificationArea);
    QCOMPARE(h.store.writtenNames().isEmpty(), !inNotificationArea);
    if (inNotificationArea) {
        // The window still counts as minimised while it is hidden; restored, it is
        // shown as a normal window. Shown minimised and restored afterwards, it would
        // come back through the window manager's de-iconifying, which some (icewm)
        // report a title bar's height off: the next save stored that place.
        StatesAtShow shows(form);
        form.TrayRestoreClick();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        QCOMPARE(shows.states, QList<Qt::WindowStates>{Qt::WindowNoState});
    }
}

void TestMainSettings::minimiseWithModalDialogIsSwallowed()
{
    Harness h([](FakeSettingsBackend &store) {
        store.fillDefaults();
        store.setText(u"MinToTray"_s, u"1"_s);
    });
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QVERIFY(QApplication::activeModalWidget() == &modal);

    form.MenuMintotray->trigger();
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_VERIFY(!form.isMinimized());
    QVERIFY(form.isVisible());
    QVERIFY(!form.TrayIconShown());
}

void TestMainSettings::quitFromTheNotificationArea()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.MenuMintotray->trigger();
    QCOMPARE(h.store.text(u"MinToTray"_s), u"2"_s);
    // Changed in the store meanwhile (say, by hand): read back before the save.
    h.store.setText(u"DisableCMSGS"_s, u"1"_s);
    h.store.log.clear();

    form.TrayQuit->trigger();
    QCOMPARE(h.exitCodes, QList<int>{0});
    QVERIFY(!form.TrayIconShown());
    QCOMPARE(form.Settings.DisableCMSGS, 1);
    QCOMPARE(h.store.text(u"MinToTray"_s), u"2"_s);
    QCOMPARE(h.store.log.first(), u"open"_s);          // read first...
    QVERIFY(h.store.log.contains(u"write ATray=0"_s)); // ...then written
    QVERIFY(h.prompter.records.isEmpty());
}

void TestMainSettings::sessionEndSavesAsAtQuit()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(150, 160, 300, 320);
    QTRY_COMPARE(form.geometry(), QRect(150, 160, 300, 320));
    form.SessionEnding();
    QCOMPARE(h.store.text(u"SavedLeft"_s), u"150"_s);
    QVERIFY(h.exitCodes.isEmpty());

    // While the session ends, closing the window does not put it into the
    // notification area.
    form.Settings.MinTrayQuit = 1;
    form.windowStates().close(true);
    QCOMPARE(h.exitCodes, QList<int>{0});
}

void TestMainSettings::resetWindowPositionInEveryState()
{
    Harness h;
    TKVMainForm &form = *h.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(300, 200);
    QTRY_COMPARE(form.pos(), QPoint(300, 200));
    form.ResetWindowPosition();
    QTRY_COMPARE(form.pos(), QPoint(30, 30));

    form.move(300, 200);
    form.MenuMintotray->trigger();
    QVERIFY(!form.isVisible());
    form.ResetWindowPosition();
    QCOMPARE(form.pos(), QPoint(30, 30));
}

KELVARO_TEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"

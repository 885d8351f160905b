// The Settings dialog in the running program: its window and controls, what it shows
// of the stored settings, what "OK" and "Defaults" store and what the main window then
// shows.

#include "SettingsDialogHarness.h"
#include "support/TestMain.h"

using namespace SettingsDialogTest;

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndControls();
    void formShow_data();
    void formShow();
    void defaultsThenCancel();
    void defaultsThenOk();
    void ok_data();
    void ok();
};

void TestSettingsDialog::windowAndControls()
{
    Program p;
    TKVSettingsForm &d = p.dialog();
    QCOMPARE(d.windowTitle(), u"Settings"_s);
    QVERIFY(!d.parent()); // not owned by the main window: a taskbar button of its own
    QCOMPARE(d.windowIcon().pixmap(16, 16).toImage(),
             MenuIcon(MenuPicture::Settings).pixmap(16, 16).toImage());
    // 513 x 311, larger only as far as the font needs for the controls; not resizable.
    const QSize size = QSize(513, 311).expandedTo(d.layout()->minimumSize());
    QCOMPARE(d.minimumSize(), size);
    QCOMPARE(d.maximumSize(), size);
    // A larger font makes room for itself.
    QFont font = d.font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    d.setFont(font);
    QVERIFY(d.width() > size.width() && d.height() > size.height());
    QCOMPARE(d.minimumSize(), d.layout()->minimumSize());
    d.setFont(QFont());
    QCOMPARE(d.size(), size);
    const Qt::WindowFlags flags = d.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!d.isVisible());

    p.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.isModal());
    QVERIFY(d.OKButton->isDefault());
    // Centred on its screen.
    const QRect screen = d.screen()->availableGeometry();
    QVERIFY(qAbs(d.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(d.frameGeometry().center().y() - screen.center().y()) <= 1);

    // Every control in its group with its caption, inside the dialog and not squeezed
    // below the size it needs.
    const QList<std::pair<QWidget *, QString>> controls{
        {d.NormalRadio, u"Start Normal"_s},
        {d.MinimizedRadio, u"Start Minimized"_s},
        {d.TrayRadio, u"Start in Notification Area"_s},
        {d.DisableCMSGSCheck, u"Disable Confirmation Messages"_s},
        {d.ATrayCheck, u"Always Display Tray Icon"_s},
        {d.AutoSortCheck, u"Auto-sort Gamelists"_s},
        {d.WrapCheck, u"Wrap Text in Icons mode"_s},
        {d.IconViewLabel, u"Sort Icons by:"_s},
        {d.RowsRadio, u"Rows"_s},
        {d.ColumnsRadio, u"Columns"_s},
        {d.TextLabel, u"Text Color"_s},
        {d.TextColorShape, QString()},
        {d.TextColorBrowseButton, u"..."_s},
        {d.BackgroundLabel, u"Background Color"_s},
        {d.BGColorShape, QString()},
        {d.BGColorBrowseButton, u"..."_s},
        {d.MinToTrayCheck, u"Go to Notification Area on Minimizing"_s},
        {d.MinTrayQuitCheck, u"Go to Notification Area on Close"_s},
        {d.SaveWindowPosCheck, u"Save Window Position on Exit"_s},
        {d.findChild<QLabel *>(u"IconLabel"_s),
         u"Notification Area Icon (clear to use default):"_s},
        {d.Picker->iconEdit(), QString()},
        {d.findChild<QPushButton *>(u"IconFileBrowseButton"_s), u"..."_s},
        {d.findChild<QLabel *>(u"IconIndexLabel"_s), u"Icon Index:"_s},
        {d.Picker->indexCombo(), QString()},
        {d.findChild<QLabel *>(u"SmallIconLabel"_s), u"Small Icon: (16x16)"_s},
        {d.Picker->smallIconImage(), QString()},
        {d.DefaultButton, u"Defaults"_s},
        {d.OKButton, u"OK"_s},
        {d.CancelButton, u"Cancel"_s},
    };
    const QList<std::pair<QGroupBox *, QString>> groups{
        {d.StartGroupBox, u"Start Options"_s},
        {d.GeneralGroupBox, u"General Options"_s},
        {d.ListGroupBox, u"List Options"_s},
        {d.TrayGroupBox, u"Notification Area Options"_s}};
    for (const auto &[group, caption] : groups)
        QCOMPARE(group->title(), caption);
    QVERIFY(!d.Picker->largeIconImage());

    const QRect client = d.rect();
    for (const auto &[control, caption] : controls) {
        QVERIFY(control);
        const QByteArray nameText = control->objectName().toUtf8();
        const char *name = nameText.constData();
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QCOMPARE(button->text(), caption);
        else if (auto *label = qobject_cast<QLabel *>(control); label && !caption.isEmpty())
            QCOMPARE(label->text(), caption);
        QVERIFY2(control->isVisible(), name);
        const QRect where(control->mapTo(&d, QPoint(0, 0)), control->size());
        QVERIFY2(client.contains(where), name);
        // The "..." buttons are made narrow on purpose: their text fits all the same.
        if (control->minimumWidth() == control->maximumWidth())
            QVERIFY2(control->width() > control->fontMetrics().horizontalAdvance(caption), name);
        else
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), name);
    }
    // The groups in their places: start top left, general below it, list top right,
    // notification area across the width below them, the buttons at the bottom.
    const auto place = [&d](QWidget *w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    QVERIFY(place(d.GeneralGroupBox).top() > place(d.StartGroupBox).bottom());
    QVERIFY(place(d.ListGroupBox).left() > place(d.StartGroupBox).right());
    QCOMPARE(place(d.ListGroupBox).top(), place(d.StartGroupBox).top());
    QVERIFY(place(d.TrayGroupBox).top() > place(d.GeneralGroupBox).bottom());
    QVERIFY(place(d.TrayGroupBox).top() > place(d.ListGroupBox).bottom());
    QVERIFY(place(d.TrayGroupBox).width() > client.width() * 9 / 10);
    QVERIFY(place(d.OKButton).top() > place(d.TrayGroupBox).bottom());

    // The two groups of radio buttons: one chosen in each.
    d.TrayRadio->click();
    d.ColumnsRadio->click();
    QVERIFY(!d.NormalRadio->isChecked() && !d.MinimizedRadio->isChecked());
    QVERIFY(!d.RowsRadio->isChecked());
    QVERIFY(d.TrayRadio->isChecked() && d.ColumnsRadio->isChecked());
}

void TestSettingsDialog::formShow_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("controls");

    QTest::newRow("defaults") << QStringList{} << DefaultControls;
    QTest::newRow("start minimised")
        << QStringList{u"StartMode=1"_s}
        << QString(DefaultControls).replace(u"Normal "_s, u"Minimized "_s);
    QTest::newRow("start in the notification area")
        << QStringList{u"StartMode=2"_s}
        << QString(DefaultControls).replace(u"Normal "_s, u"Tray "_s);
    QTest::newRow("start mode 7 is a normal start")
        << QStringList{u"StartMode=7"_s} << DefaultControls;
    QTest::newRow("every box on")
        << QStringList{u"DisableCMSGS=1"_s,  u"MinToTray=1"_s, u"MinTrayQuit=1"_s,
                       u"SaveWindowPos=1"_s, u"AutoSort=1"_s,  u"ListIconWrapText=1"_s}
        << u"Normal DisableCMSGS+ ATray- AutoSort+ Wrap+ Rows text=clWindowText bg=clWindow "
           "MinToTray+ MinTrayQuit+ SaveWindowPos+ icon=[][0] items=1 preview=window"_s;
    QTest::newRow("every box off")
        << QStringList{u"SaveWindowPos=0"_s, u"ListIconWrapText=0"_s}
        << u"Normal DisableCMSGS- ATray- AutoSort- Wrap- Rows text=clWindowText bg=clWindow "
           "MinToTray- MinTrayQuit- SaveWindowPos- icon=[][0] items=1 preview=window"_s;
    QTest::newRow("only 1 is on")
        << QStringList{u"DisableCMSGS=2"_s, u"MinTrayQuit=-1"_s,     u"SaveWindowPos=3"_s,
                       u"AutoSort=2"_s,     u"ListIconWrapText=2"_s, u"ATray=2"_s}
        << u"Normal DisableCMSGS- ATray- AutoSort- Wrap- Rows text=clWindowText bg=clWindow "
           "MinToTray- MinTrayQuit- SaveWindowPos- icon=[][0] items=1 preview=window"_s;
    QTest::newRow("MinToTray 2 shows unticked") << QStringList{u"MinToTray=2"_s} << DefaultControls;
    QTest::newRow("columns") << QStringList{u"ListIconViewStyle=1"_s}
                             << QString(DefaultControls).replace(u" Rows "_s, u" Columns "_s);
    QTest::newRow("arrangement 5 is columns")
        << QStringList{u"ListIconViewStyle=5"_s}
        << QString(DefaultControls).replace(u" Rows "_s, u" Columns "_s);
    QTest::newRow("ATray ticks and disables MinToTray")
        << QStringList{u"ATray=1"_s, u"MinToTray=0"_s}
        << u"Normal DisableCMSGS- ATray+ AutoSort- Wrap+ Rows text=clWindowText bg=clWindow "
           "MinToTray+(disabled) MinTrayQuit- SaveWindowPos+ icon=[][0] items=1 preview=window"_s;
    QTest::newRow("colours") << QStringList{u"ListColor=$00C08040"_s, u"ListTextColor=clred"_s}
                             << QString(DefaultControls)
                                    .replace(u"text=clWindowText"_s, u"text=clRed"_s)
                                    .replace(u"bg=clWindow"_s, u"bg=$00C08040"_s);
    QTest::newRow("icon library and index")
        << QStringList{u"TrayIconFile=icons.exe,3"_s}
        << QString(DefaultControls)
               .replace(u"icon=[][0] items=1 preview=window"_s,
                        u"icon=[icons.exe][3] items=5 preview="_s +
                            IconFixtures::distinctColor(4).name());
    QTest::newRow("file without index") << QStringList{u"TrayIconFile=icons.exe"_s}
                                        << QString(DefaultControls)
                                               .replace(u"icon=[][0] items=1 preview=window"_s,
                                                        u"icon=[icons.exe][0] items=5 preview="_s +
                                                            IconFixtures::distinctColor(1).name());
    QTest::newRow("index beyond the icons")
        << QStringList{u"TrayIconFile=icons.exe,9"_s}
        << QString(DefaultControls)
               .replace(u"icon=[][0] items=1 preview=window"_s,
                        u"icon=[icons.exe][9] items=5 preview=none"_s);
    QTest::newRow("missing file") << QStringList{u"TrayIconFile=gone.ico,2"_s}
                                  << QString(DefaultControls)
                                         .replace(u"icon=[][0] items=1 preview=window"_s,
                                                  u"icon=[gone.ico][2] items=1 preview=none"_s);
}

void TestSettingsDialog::formShow()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, controls);
    Program p(stored);
    QVERIFY(p.prompter.records.isEmpty());
    p.open();
    QCOMPARE(describe(p), controls);
    QVERIFY(p.prompter.records.isEmpty());
}

void TestSettingsDialog::defaultsThenCancel()
{
    const QStringList stored{u"StartMode=2"_s,
                             u"DisableCMSGS=1"_s,
                             u"MinToTray=1"_s,
                             u"MinTrayQuit=1"_s,
                             u"SaveWindowPos=0"_s,
                             u"AutoSort=1"_s,
                             u"ListColor=clYellow"_s,
                             u"ListTextColor=clNavy"_s,
                             u"ListIconViewStyle=1"_s,
                             u"ListIconWrapText=0"_s,
                             u"ATray=1"_s,
                             u"TrayIconFile=icons.exe,2"_s};
    Program p(stored);
    const KelvaroSettings before = p.main().Settings;
    const QStringList storedBefore = p.store.lines();
    const QString mainBefore = describeMain(p.main());

    TKVSettingsForm &d = p.open();
    const QString shown = describe(p);
    p.perform(u"DefaultButton"_s);
    QCOMPARE(describe(p), DefaultControls);
    QVERIFY(d.isVisible());
    QVERIFY(p.main().Settings == before); // the controls only

    p.perform(u"CancelButton"_s);
    QVERIFY(!d.isVisible());
    QVERIFY(p.main().Settings == before);
    QCOMPARE(p.store.lines(), storedBefore);
    QCOMPARE(describeMain(p.main()), mainBefore);
    p.open();
    QCOMPARE(describe(p), shown);
}

void TestSettingsDialog::defaultsThenOk()
{
    Program p({u"StartMode=1"_s,
               u"DisableCMSGS=1"_s,
               u"MinToTray=2"_s,
               u"MinTrayQuit=1"_s,
               u"SaveWindowPos=0"_s,
               u"AutoSort=1"_s,
               u"ListColor=clYellow"_s,
               u"ListTextColor=clNavy"_s,
               u"ListIconViewStyle=1"_s,
               u"ListIconWrapText=0"_s,
               u"ATray=1"_s,
               u"TrayIconFile=icons.exe,2"_s,
               u"DefaultListMode=2"_s,
               u"KVSkin=Roma"_s,
               u"SavedLeft=150"_s,
               u"SavedTop=120"_s,
               u"SavedWidth=380"_s,
               u"SavedHeight=420"_s,
               u"NameColumnWidth=111"_s,
               u"FileColumnWidth=122"_s,
               u"ParameterColumnWidth=133"_s});
    TKVMainForm &main = p.main();
    QCOMPARE(main.geometry(), QRect(150, 120, 380, 420));

    p.open();
    p.perform(u"DefaultButton;OKButton"_s);
    QVERIFY(!p.dialog().isVisible());
    QVERIFY(p.prompter.records.isEmpty());

    // The twelve settings take their defaults, in the store and in the fields.
    QStringList defaults;
    for (const QString &name : DialogSettings) {
        const auto &table = SettingsTable();
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const SettingRow &r) { return r.name == name; });
        defaults.append(name + u'=' + row->defaultText.toString());
    }
    QCOMPARE(p.stored(), defaults);
    KelvaroSettings expected = DefaultSettings();
    expected.DefaultListMode = 2;
    expected.KVSkin = u"Roma"_s;
    expected.SavedLeft = 150;
    expected.SavedTop = 120;
    expected.SavedWidth = 380;
    expected.SavedHeight = 420;
    expected.NameColumnWidth = 111;
    expected.FileColumnWidth = 122;
    expected.ParameterColumnWidth = 133;
    QVERIFY(main.Settings == expected);

    // The view mode, skin, window position and column widths stay as they were.
    QCOMPARE(p.store.text(u"DefaultListMode"_s), u"2"_s);
    QCOMPARE(main.GameListView->viewMode(), 2);
    QCOMPARE(p.store.text(u"KVSkin"_s), u"Roma"_s);
    QCOMPARE(main.KVSkin->currentName(), u"Roma"_s);
    QCOMPARE(main.geometry(), QRect(150, 120, 380, 420));
    QCOMPARE(main.GameListView->columnWidth(0), 111);
    QCOMPARE(main.GameListView->columnWidth(1), 122);
    QCOMPARE(main.GameListView->columnWidth(2), 133);
    QCOMPARE(describeMain(main),
             withSystemColors(u"bg={window} text={windowText} arrangement=0 wrap=on tray=off "
                              "taskbar=on picture=own"_s));
}

void TestSettingsDialog::ok_data()
{
    QTest::addColumn<QStringList>("stored");   // over the defaults before the run
    QTest::addColumn<QString>("changes");      // see Program::perform
    QTest::addColumn<QStringList>("expected"); // the twelve, over their defaults
    QTest::addColumn<QString>("shows");        // describeMain

    const QString plain = u"bg={window} text={windowText} arrangement=0 wrap=on tray=off "
                          "taskbar=on picture=own"_s;

    QTest::newRow("unchanged defaults") << QStringList{} << QString() << QStringList{} << plain;
    QTest::newRow("start minimised")
        << QStringList{} << u"MinimizedRadio"_s << QStringList{u"StartMode=1"_s} << plain;
    QTest::newRow("start in the notification area")
        << QStringList{} << u"TrayRadio"_s << QStringList{u"StartMode=2"_s} << plain;
    QTest::newRow("start normal") << QStringList{u"StartMode=2"_s} << u"NormalRadio"_s
                                  << QStringList{} << plain;
    QTest::newRow("start mode 7 stored as 0")
        << QStringList{u"StartMode=7"_s} << QString() << QStringList{} << plain;
    QTest::newRow("boxes ticked")
        << QStringList{} << u"DisableCMSGSCheck;MinToTrayCheck;MinTrayQuitCheck;AutoSortCheck"_s
        << QStringList{u"DisableCMSGS=1"_s, u"MinToTray=1"_s, u"MinTrayQuit=1"_s, u"AutoSort=1"_s}
        << plain;
    QTest::newRow("boxes cleared")
        << QStringList{u"DisableCMSGS=1"_s, u"MinToTray=1"_s, u"MinTrayQuit=1"_s, u"AutoSort=1"_s}
        << u"DisableCMSGSCheck;MinToTrayCheck;MinTrayQuitCheck;AutoSortCheck;"
           "SaveWindowPosCheck"_s
        << QStringList{u"SaveWindowPos=0"_s} << plain;
    QTest::newRow("MinToTray 2 becomes 0")
        << QStringList{u"MinToTray=2"_s} << QString() << QStringList{} << plain;
    QTest::newRow("MinToTray 2 ticked becomes 1")
        << QStringList{u"MinToTray=2"_s} << u"MinToTrayCheck"_s << QStringList{u"MinToTray=1"_s}
        << plain;
    QTest::newRow("columns without wrapping")
        << QStringList{} << u"ColumnsRadio;WrapCheck"_s
        << QStringList{u"ListIconViewStyle=1"_s, u"ListIconWrapText=0"_s}
        << u"bg={window} text={windowText} arrangement=1 wrap=off tray=off taskbar=on "
           "picture=own"_s;
    QTest::newRow("rows with wrapping")
        << QStringList{u"ListIconViewStyle=5"_s, u"ListIconWrapText=0"_s}
        << u"RowsRadio;WrapCheck"_s << QStringList{} << plain;
    QTest::newRow("colours")
        << QStringList{} << u"TextColor=#ff0000;BGColor=#4080c0"_s
        << QStringList{u"ListColor=$00C08040"_s, u"ListTextColor=clRed"_s}
        << u"bg=#4080c0 text=#ff0000 arrangement=0 wrap=on tray=off taskbar=on "
           "picture=own"_s;
    QTest::newRow("colour dialog cancelled")
        << QStringList{u"ListColor=clWhite"_s} << u"BGColor=cancel"_s
        << QStringList{u"ListColor=clWhite"_s}
        << u"bg=#ffffff text={windowText} arrangement=0 wrap=on tray=off taskbar=on "
           "picture=own"_s;
    QTest::newRow("ATray on")
        << QStringList{} << u"ATrayCheck"_s << QStringList{u"ATray=1"_s, u"MinToTray=1"_s}
        << u"bg={window} text={windowText} arrangement=0 wrap=on tray=on taskbar=off "
           "picture=own"_s;
    QTest::newRow("ATray off") << QStringList{u"ATray=1"_s, u"MinToTray=1"_s} << u"ATrayCheck"_s
                               << QStringList{u"MinToTray=1"_s} << plain;
    QTest::newRow("icon library and index 3")
        << QStringList{} << u"IconEdit=icons.exe;IconIndexCombo=3"_s
        << QStringList{u"TrayIconFile=icons.exe,3"_s}
        << u"bg={window} text={windowText} arrangement=0 wrap=on tray=off taskbar=on "
           "picture="_s +
               IconFixtures::distinctColor(4).name();
    QTest::newRow("index as typed, not a number")
        << QStringList{} << u"IconEdit=icons.exe;IconIndexCombo=2x"_s
        << QStringList{u"TrayIconFile=icons.exe,2x"_s}
        << u"bg={window} text={windowText} arrangement=0 wrap=on tray=off taskbar=on "
           "picture="_s +
               IconFixtures::distinctColor(3).name();
    QTest::newRow("blanks kept")
        << QStringList{} << u"IconEdit= icons.exe ;IconIndexCombo= 1 "_s
        << QStringList{u"TrayIconFile= icons.exe , 1 "_s}
        << u"bg={window} text={windowText} arrangement=0 wrap=on tray=off taskbar=on "
           "picture=transparent"_s;
    QTest::newRow("icon file cleared: the window's own icon")
        << QStringList{u"TrayIconFile=icons.exe,2"_s} << u"IconEdit="_s << QStringList{} << plain;
    QTest::newRow("index kept from the stored location")
        << QStringList{u"TrayIconFile=icons.exe,4"_s} << QString()
        << QStringList{u"TrayIconFile=icons.exe,4"_s}
        << u"bg={window} text={windowText} arrangement=0 wrap=on tray=off taskbar=on "
           "picture="_s +
               IconFixtures::distinctColor(5).name();
}

void TestSettingsDialog::ok()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, changes);
    QFETCH(QStringList, expected);
    QFETCH(QString, shows);

    Program p(stored);
    p.open();
    p.perform(changes);
    p.perform(u"OKButton"_s);
    QVERIFY(!p.dialog().isVisible());
    QVERIFY(p.prompter.texts(Kind::Message).isEmpty());

    // The twelve values in the store: their defaults except where the row says.
    const QMap<QString, QString> changed = assignments(expected);
    const KelvaroSettings defaults = DefaultSettings();
    QStringList want;
    for (const QString &name : DialogSettings) {
        for (const SettingRow &row : SettingsTable()) {
            if (row.name == name)
                want.append(name + u'=' + changed.value(name, SettingText(row, defaults)));
        }
    }
    QCOMPARE(p.stored(), want);
    // Read back into the fields and applied to the main window.
    KelvaroSettings fromStore = p.main().Settings;
    for (const SettingRow &row : SettingsTable())
        QVERIFY(StoreSettingText(row, p.store.text(row.name.toString()), fromStore));
    QVERIFY(p.main().Settings == fromStore);
    QCOMPARE(describeMain(p.main()), withSystemColors(shows));
    // The game list's neighbours take the colours as well.
    for (const QWidget *control : std::initializer_list<const QWidget *>{
             p.main().GameStatusListBox, p.main().GameParametersEdit}) {
        QCOMPARE(control->palette().color(QPalette::Base),
                 p.main().GameListView->activeView()->palette().color(QPalette::Base));
        QCOMPARE(control->palette().color(QPalette::Text),
                 p.main().GameListView->activeView()->palette().color(QPalette::Text));
    }
}

KELVARO_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"

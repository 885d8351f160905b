// The Settings dialog's commands in the running program: "Always Display Tray Icon",
// the colour and file dialogs, closing without storing, "OK" beside the Add Entry
// window and the window's place, and "&Settings" while the dialog is open.

#include "SettingsDialogHarness.h"
#include "support/TestMain.h"

using namespace SettingsDialogTest;

class TestSettingsDialogCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTrayGovernsMinimizing();
    void colorDialogRemembersTheLastConfirmedColour();
    void iconFileChosenInTheOpenDialog();
    void closingStoresNothing_data();
    void closingStoresNothing();
    void okWhileAddEntryIsOpen();
    void okReappliesTheStoredPosition();
    void secondSettingsCommandKeepsTheChanges();
};

void TestSettingsDialogCommands::aTrayGovernsMinimizing()
{
    Program p({u"MinToTray=1"_s});
    TKVSettingsForm &d = p.open();
    QVERIFY(d.MinToTrayCheck->isEnabled());

    // Ticking it ticks and disables the minimising box; clearing it enables that box,
    // still ticked.
    d.MinToTrayCheck->click();
    QVERIFY(!d.MinToTrayCheck->isChecked());
    d.ATrayCheck->click();
    QVERIFY(d.MinToTrayCheck->isChecked());
    QVERIFY(!d.MinToTrayCheck->isEnabled());
    d.ATrayCheck->click();
    QVERIFY(d.MinToTrayCheck->isChecked());
    QVERIFY(d.MinToTrayCheck->isEnabled());

    // Showing the dialog runs the handler only when the tick changes. Left ticked by a
    // cancelled session, the box keeps its tick when the stored settings tick it too,
    // so the minimising box shows what is stored, disabled all the same.
    d.ATrayCheck->click();
    d.CancelButton->click();
    p.store.setText(u"ATray"_s, u"1"_s);
    p.store.setText(u"MinToTray"_s, u"0"_s);
    p.main().LoadSettings();
    p.open();
    QVERIFY(d.ATrayCheck->isChecked());
    QVERIFY(!d.MinToTrayCheck->isChecked());
    QVERIFY(!d.MinToTrayCheck->isEnabled());
    // Shown anew with the tick changing, it runs.
    d.CancelButton->click();
    d.ATrayCheck->setChecked(false);
    p.open();
    QVERIFY(d.MinToTrayCheck->isChecked());
    QVERIFY(!d.MinToTrayCheck->isEnabled());
    QVERIFY(p.prompter.records.isEmpty());
}

void TestSettingsDialogCommands::colorDialogRemembersTheLastConfirmedColour()
{
    Program p;
    TKVSettingsForm &d = p.open();
    const QString mainBefore = describeMain(p.main());

    // Black the first time, whatever the sample holds; the row's sample takes the colour.
    p.perform(u"TextColor=#ff0000"_s);
    QCOMPARE(p.prompter.colorInitials, QList<QColor>{QColor(Qt::black)});
    QCOMPARE(p.prompter.records.last().owner, u"KVSettingsForm"_s);
    QCOMPARE(FormatColorText(d.TextColorShape->color()), u"clRed"_s);
    // Drawn in the stored colour; a system colour as the list shows it.
    const auto drawn = [](ColorSample *sample) {
        const QImage image = sample->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QCOMPARE(drawn(d.TextColorShape), QColor(Qt::red));
    QCOMPARE(drawn(d.BGColorShape),
             QApplication::palette("QAbstractItemView").color(QPalette::Base));
    QCOMPARE(FormatColorText(d.BGColorShape->color()), u"clWindow"_s);

    // The other button opens on it too; cancelling changes nothing and forgets nothing.
    p.perform(u"BGColor=cancel;BGColor=#4080c0"_s);
    QCOMPARE(p.prompter.colorInitials.sliced(1), (QList<QColor>{QColor(Qt::red), QColor(Qt::red)}));
    QCOMPARE(FormatColorText(d.BGColorShape->color()), u"$00C08040"_s);
    QCOMPARE(FormatColorText(d.TextColorShape->color()), u"clRed"_s);
    // Nothing reaches the main window before "OK".
    QCOMPARE(describeMain(p.main()), mainBefore);

    // The memory lasts the run, across a cancelled dialog.
    d.CancelButton->click();
    p.open();
    QCOMPARE(FormatColorText(d.TextColorShape->color()), u"clWindowText"_s);
    p.perform(u"TextColor=cancel"_s);
    QCOMPARE(p.prompter.colorInitials.last(), QColor(0x40, 0x80, 0xC0));
    QCOMPARE(FormatColorText(d.TextColorShape->color()), u"clWindowText"_s);
}

void TestSettingsDialogCommands::iconFileChosenInTheOpenDialog()
{
    Program p({u"TrayIconFile=gone.ico,2"_s});
    TKVSettingsForm &d = p.open();
    auto *browse = d.findChild<QPushButton *>(u"IconFileBrowseButton"_s);

    // Cancelled: nothing changes.
    browse->click();
    QCOMPARE(p.prompter.records.last().kind, Kind::OpenFile);
    QCOMPARE(p.prompter.records.last().owner, u"KVSettingsForm"_s);
    QCOMPARE(d.Picker->iconFileText(), u"gone.ico"_s);
    QCOMPARE(d.Picker->indexText(), u"2"_s);

    // Chosen: the file with its icons listed from the first, previewed; "OK" stores it
    // with that index.
    const QString chosen = p.dir.filePath(u"icons.exe"_s);
    p.prompter.fileAnswers.append(chosen);
    browse->click();
    QCOMPARE(describe(p).section(u' ', 11), u"icon=["_s + chosen + u"][0] items=5 preview="_s +
                                                IconFixtures::distinctColor(1).name());
    p.perform(u"OKButton"_s);
    QCOMPARE(p.store.text(u"TrayIconFile"_s), chosen + u",0"_s);
}

void TestSettingsDialogCommands::closingStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << u"cancel"_s;
    QTest::newRow("Esc") << u"esc"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestSettingsDialogCommands::closingStoresNothing()
{
    QFETCH(QString, how);
    Program p({u"TrayIconFile=icons.exe,1"_s});
    const KelvaroSettings before = p.main().Settings;
    const QStringList storedBefore = p.store.lines();
    const QString mainBefore = describeMain(p.main());

    TKVSettingsForm &d = p.open();
    const QString shown = describe(p);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    p.perform(u"TrayRadio;DisableCMSGSCheck;ATrayCheck;AutoSortCheck;WrapCheck;ColumnsRadio;"
              "MinTrayQuitCheck;SaveWindowPosCheck;TextColor=#ff0000;BGColor=#00ff00;"
              "IconEdit=other.ico;IconIndexCombo=4"_s);
    QVERIFY(describe(p) != shown);
    d.Picker->iconEdit()->setFocus();
    if (how == u"cancel"_s)
        d.CancelButton->click();
    else if (how == u"esc"_s)
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        QVERIFY(d.close());
    QVERIFY(!d.isVisible());

    QVERIFY(p.main().Settings == before);
    QCOMPARE(p.store.lines(), storedBefore);
    QCOMPARE(describeMain(p.main()), mainBefore);
    // Open again: the stored settings, not the changes, from the first control on.
    p.open();
    QCOMPARE(describe(p), shown);
    QCOMPARE(d.focusWidget(), d.NormalRadio);
}

void TestSettingsDialogCommands::okWhileAddEntryIsOpen()
{
    Program p;
    const auto edits = [&p] {
        TKVAddForm &add = p.add();
        return QList<QLineEdit *>{add.FileEdit, add.NameEdit, add.ParameterEdit,
                                  add.Picker->iconEdit()};
    };
    p.main().MenuAddGame->trigger();
    QVERIFY(p.add().isVisible());
    const QPalette theme = QApplication::palette("QLineEdit");
    for (const QLineEdit *edit : edits())
        QCOMPARE(edit->palette().color(QPalette::Base), theme.color(QPalette::Base));

    p.open();
    p.perform(u"TextColor=#ff0000;BGColor=#4080c0;OKButton"_s);
    QVERIFY(p.add().isVisible());
    for (const QLineEdit *edit : edits()) {
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(0x40, 0x80, 0xC0));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
    }

    // Hidden, it takes the colours when it is shown next; back to the system colours.
    p.add().close();
    p.open();
    p.perform(u"DefaultButton;OKButton"_s);
    QCOMPARE(p.add().FileEdit->palette().color(QPalette::Base), QColor(0x40, 0x80, 0xC0));
    p.main().MenuAddGame->trigger();
    for (const QLineEdit *edit : edits()) {
        QCOMPARE(edit->palette().color(QPalette::Base), theme.color(QPalette::Base));
        QCOMPARE(edit->palette().color(QPalette::Text), theme.color(QPalette::Text));
    }
}

void TestSettingsDialogCommands::okReappliesTheStoredPosition()
{
    Program p({u"SavedLeft=150"_s, u"SavedTop=120"_s, u"SavedWidth=380"_s, u"SavedHeight=420"_s});
    TKVMainForm &main = p.main();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.setGeometry(300, 200, 380, 420);
    QTRY_COMPARE(main.geometry().topLeft(), QPoint(300, 200));

    // Not saved: the window goes back to where the store has it.
    p.open();
    p.perform(u"SaveWindowPosCheck;OKButton"_s);
    QCOMPARE(p.store.text(u"SaveWindowPos"_s), u"0"_s);
    QCOMPARE(p.store.text(u"SavedLeft"_s), u"150"_s);
    QTRY_COMPARE(main.geometry(), QRect(150, 120, 380, 420));

    // Saved: it stays where it is.
    main.setGeometry(260, 180, 380, 420);
    QTRY_COMPARE(main.geometry().topLeft(), QPoint(260, 180));
    p.open();
    p.perform(u"SaveWindowPosCheck;OKButton"_s);
    QCOMPARE(p.store.text(u"SavedLeft"_s), u"260"_s);
    QCOMPARE(main.geometry(), QRect(260, 180, 380, 420));
}

void TestSettingsDialogCommands::secondSettingsCommandKeepsTheChanges()
{
    Program p;
    TKVMainForm &main = p.main();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    TKVSettingsForm &d = p.dialog();
    QVERIFY(d.isVisible());
    QVERIFY(!d.isModal());
    QTRY_VERIFY(d.isActiveWindow());
    p.perform(u"TrayRadio;AutoSortCheck;IconEdit=icons.exe;IconIndexCombo=2;TextColor=#ff0000"_s);
    const QString changed = describe(p);
    const QPoint moved = d.pos() + QPoint(30, 20);
    d.move(moved);

    // The main window stays usable meanwhile; the command again brings the dialog to
    // the front as it is, without filling it anew or moving it.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(!d.isActiveWindow());
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(d.isActiveWindow());
    QCOMPARE(describe(p), changed);
    QCOMPARE(d.pos(), moved);
    QCOMPARE(p.store.text(u"StartMode"_s), u"0"_s);
}

KELVARO_TEST_MAIN(TestSettingsDialogCommands)
#include "tst_settingsdialogcommands.moc"

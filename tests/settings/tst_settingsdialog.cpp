// The Settings dialog in the running program: what it shows of the stored settings,
// what "OK", "Defaults" and "Cancel" store, and what the main window shows after "OK".

#include "app/Startup.h"
#include "editors/KVAddUnit.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/NativeWindow.h"
#include "mainwindow/NotificationIcon.h"
#include "settings/KVSettingsUnit.h"
#include "settings/SettingsTable.h"
#include "settings/SkinSwitcher.h"
#include "settings/SystemColors.h"
#include "support/FakePrompter.h"
#include "support/FakeSettingsBackend.h"
#include "support/FakeShellLauncher.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"
#include "widgets/ColorSample.h"
#include "widgets/IconPicker.h"
#include "widgets/MenuIcons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = FakePrompter::Kind;

namespace {

// The twelve settings that the dialog edits, in the order of the store.
const QStringList DialogSettings{u"StartMode"_s,        u"DisableCMSGS"_s,  u"MinToTray"_s,
                                 u"MinTrayQuit"_s,      u"SaveWindowPos"_s, u"AutoSort"_s,
                                 u"ListColor"_s,        u"ListTextColor"_s, u"ListIconViewStyle"_s,
                                 u"ListIconWrapText"_s, u"ATray"_s,         u"TrayIconFile"_s};

// "Name=value" texts, split at the first "=".
QMap<QString, QString> assignments(const QStringList &texts)
{
    QMap<QString, QString> result;
    for (const QString &text : texts) {
        const qsizetype at = text.indexOf(u'=');
        result.insert(text.left(at), text.mid(at + 1));
    }
    return result;
}

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The program on a store of its own, with a program directory that holds "icons.exe", a
// program with five icons coloured distinctColor(1) to distinctColor(5).
struct Program
{
    explicit Program(const QStringList &stored = {})
    {
        IconFixtures::writeFile(dir.filePath(u"icons.exe"_s),
                                IconFixtures::peFile(IconFixtures::numberedGroups(5)));
        store.fillDefaults();
        const QMap<QString, QString> values = assignments(stored);
        for (auto it = values.begin(); it != values.end(); ++it)
            store.setText(it.key(), it.value());

        StartupOptions options;
        options.programDir = QDir::toNativeSeparators(dir.path() + u'/');
        options.settings = &store;
        options.notificationAreaAvailable = [] { return true; };
        options.runModal = [](QDialog &) {};
        options.exitApplication = [](int) {};
        program = std::make_unique<KelvaroProgram>(prompter, launcher, std::move(options));
        program->start();
    }

    TKVMainForm &main() const { return *program->mainForm(); }
    TKVSettingsForm &dialog() const { return *program->settingsForm(); }
    TKVAddForm &add() const { return *program->addForm(); }

    TKVSettingsForm &open() const
    {
        main().MenuSettings->trigger();
        return dialog();
    }

    // The twelve stored values the dialog edits.
    QStringList stored() const
    {
        QStringList result;
        for (const QString &name : DialogSettings)
            result.append(name + u'=' + store.text(name));
        return result;
    }

    // Carries out the steps of a script, separated by ";":
    //   "<Name>"              clicks the control of that name (radio, box or button);
    //   "IconEdit=<text>"     types the icon file text;
    //   "IconIndexCombo=<text>" types the index text;
    //   "TextColor=<#rrggbb>", "BGColor=<#rrggbb>": the "..." of that row, the colour
    //                         dialog answered with the colour ("cancel": cancelled).
    void perform(const QString &script)
    {
        TKVSettingsForm &d = dialog();
        for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype at = step.indexOf(u'=');
            const QString name = step.left(at);
            const QString value = at < 0 ? QString() : step.mid(at + 1);
            if (name == u"IconEdit"_s) {
                d.Picker->iconEdit()->setText(value);
            } else if (name == u"IconIndexCombo"_s) {
                d.Picker->indexCombo()->setEditText(value);
            } else if (name == u"TextColor"_s || name == u"BGColor"_s) {
                prompter.colorAnswers.append(value == u"cancel"_s ? std::nullopt
                                                                  : std::optional(QColor(value)));
                (name == u"TextColor"_s ? d.TextColorBrowseButton : d.BGColorBrowseButton)->click();
            } else {
                auto *button = d.findChild<QAbstractButton *>(name);
                QVERIFY2(button, qPrintable(name));
                QVERIFY2(button->isEnabled(), qPrintable(name));
                button->click();
            }
        }
    }

    QTemporaryDir dir;
    FakeSettingsBackend store;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    std::unique_ptr<KelvaroProgram> program;
};

QString describePreview(const QLabel &preview, const TKVMainForm &main)
{
    const QPixmap pixmap = preview.pixmap();
    if (pixmap.isNull())
        return u"none"_s;
    const QImage image = argb(pixmap.toImage());
    if (image == argb(main.windowIcon().pixmap(16, 16).toImage()))
        return u"window"_s;
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

QString describeCheck(const QCheckBox *check, const QString &name)
{
    return name + (check->isChecked() ? u"+"_s : u"-"_s) +
           (check->isEnabled() ? QString() : u"(disabled)"_s);
}

// What the dialog's controls show, in the order of the table of controls.
QString describe(const Program &p)
{
    const TKVSettingsForm &d = p.dialog();
    QStringList parts;
    QStringList starts;
    for (const QRadioButton *radio : {d.NormalRadio, d.MinimizedRadio, d.TrayRadio})
        if (radio->isChecked())
            starts.append(radio->objectName().chopped(5));
    parts.append(starts.join(u'|'));
    parts.append(describeCheck(d.DisableCMSGSCheck, u"DisableCMSGS"_s));
    parts.append(describeCheck(d.ATrayCheck, u"ATray"_s));
    parts.append(describeCheck(d.AutoSortCheck, u"AutoSort"_s));
    parts.append(describeCheck(d.WrapCheck, u"Wrap"_s));
    QStringList arrangements;
    for (const QRadioButton *radio : {d.RowsRadio, d.ColumnsRadio})
        if (radio->isChecked())
            arrangements.append(radio->objectName().chopped(5));
    parts.append(arrangements.join(u'|'));
    parts.append(u"text="_s + FormatColorText(d.TextColorShape->color()));
    parts.append(u"bg="_s + FormatColorText(d.BGColorShape->color()));
    parts.append(describeCheck(d.MinToTrayCheck, u"MinToTray"_s));
    parts.append(describeCheck(d.MinTrayQuitCheck, u"MinTrayQuit"_s));
    parts.append(describeCheck(d.SaveWindowPosCheck, u"SaveWindowPos"_s));
    parts.append(u"icon=["_s + d.Picker->iconFileText() + u"]["_s + d.Picker->indexText() +
                 u"] items="_s + QString::number(d.Picker->indexCombo()->count()) + u" preview="_s +
                 describePreview(*d.Picker->smallIconImage(), p.main()));
    return parts.join(u' ');
}

const QString DefaultControls =
    u"Normal DisableCMSGS- ATray- AutoSort- Wrap+ Rows text=clWindowText bg=clWindow "
    "MinToTray- MinTrayQuit- SaveWindowPos+ icon=[][0] items=1 preview=window"_s;

QString colorName(const QColor &color)
{
    return color.name();
}

// What the main window shows of the settings the dialog edits: the list's colours, the
// icons' arrangement and wrapping, the notification-area icon with its picture and the
// taskbar button.
QString describeMain(const TKVMainForm &main)
{
    const QPalette palette = main.GameListView->activeView()->palette();
    QString picture;
    const QImage shown = argb(main.TrayIcon->picture().pixmap(16, 16).toImage());
    if (shown == argb(main.windowIcon().pixmap(16, 16).toImage()))
        picture = u"own"_s;
    else if (shown.pixelColor(8, 8).alpha() == 0)
        picture = u"transparent"_s;
    else
        picture = shown.pixelColor(8, 8).name();
    return u"bg=%1 text=%2 arrangement=%3 wrap=%4 tray=%5 taskbar=%6 picture=%7"_s.arg(
        colorName(palette.color(QPalette::Base)), colorName(palette.color(QPalette::Text)),
        QString::number(main.GameListView->iconArrangement()),
        main.GameListView->wrapText() ? u"on"_s : u"off"_s,
        main.TrayIconShown() ? u"on"_s : u"off"_s, HasTaskbarButton(main) ? u"on"_s : u"off"_s,
        picture);
}

// "{window}" and "{windowText}" in an expected description: the desktop's colours for
// clWindow and clWindowText.
QString withSystemColors(QString text)
{
    const QPalette theme = QApplication::palette("QAbstractItemView");
    text.replace(u"{window}"_s, ResolveColor(TColors::system(5), theme)->name());
    text.replace(u"{windowText}"_s, ResolveColor(TColors::system(8), theme)->name());
    return text;
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndControls();
    void formShow_data();
    void formShow();
    void aTrayGovernsMinimizing();
    void colorDialogRemembersTheLastConfirmedColour();
    void iconFileChosenInTheOpenDialog();
    void defaultsThenCancel();
    void defaultsThenOk();
    void closingStoresNothing_data();
    void closingStoresNothing();
    void ok_data();
    void ok();
    void okWhileAddEntryIsOpen();
    void okReappliesTheStoredPosition();
    void secondSettingsCommandKeepsTheChanges();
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

void TestSettingsDialog::aTrayGovernsMinimizing()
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

void TestSettingsDialog::colorDialogRemembersTheLastConfirmedColour()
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

void TestSettingsDialog::iconFileChosenInTheOpenDialog()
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

void TestSettingsDialog::closingStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << u"cancel"_s;
    QTest::newRow("Esc") << u"esc"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestSettingsDialog::closingStoresNothing()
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

void TestSettingsDialog::okWhileAddEntryIsOpen()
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

void TestSettingsDialog::okReappliesTheStoredPosition()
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

void TestSettingsDialog::secondSettingsCommandKeepsTheChanges()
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

KELVARO_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"

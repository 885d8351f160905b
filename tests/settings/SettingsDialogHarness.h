#pragma once

// The program with its Settings dialog on a settings store of its own, for the tests of
// the dialog, and descriptions of what the dialog and the main window show.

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

namespace SettingsDialogTest {

using namespace Qt::StringLiterals;
using Kind = FakePrompter::Kind;

// The twelve settings that the dialog edits, in the order of the store.
inline const QStringList DialogSettings{
    u"StartMode"_s,         u"DisableCMSGS"_s,     u"MinToTray"_s, u"MinTrayQuit"_s,
    u"SaveWindowPos"_s,     u"AutoSort"_s,         u"ListColor"_s, u"ListTextColor"_s,
    u"ListIconViewStyle"_s, u"ListIconWrapText"_s, u"ATray"_s,     u"TrayIconFile"_s};

// "Name=value" texts, split at the first "=".
inline QMap<QString, QString> assignments(const QStringList &texts)
{
    QMap<QString, QString> result;
    for (const QString &text : texts) {
        const qsizetype at = text.indexOf(u'=');
        result.insert(text.left(at), text.mid(at + 1));
    }
    return result;
}

inline QImage argb(const QImage &image)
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

inline QString describePreview(const QLabel &preview, const TKVMainForm &main)
{
    const QPixmap pixmap = preview.pixmap();
    if (pixmap.isNull())
        return u"none"_s;
    const QImage image = argb(pixmap.toImage());
    if (image == argb(main.windowIcon().pixmap(16, 16).toImage()))
        return u"window"_s;
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

inline QString describeCheck(const QCheckBox *check, const QString &name)
{
    return name + (check->isChecked() ? u"+"_s : u"-"_s) +
           (check->isEnabled() ? QString() : u"(disabled)"_s);
}

// What the dialog's controls show, in the order of the table of controls.
inline QString describe(const Program &p)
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

inline const QString DefaultControls =
    u"Normal DisableCMSGS- ATray- AutoSort- Wrap+ Rows text=clWindowText bg=clWindow "
    "MinToTray- MinTrayQuit- SaveWindowPos+ icon=[][0] items=1 preview=window"_s;

inline QString colorName(const QColor &color)
{
    return color.name();
}

// What the main window shows of the settings the dialog edits: the list's colours, the
// icons' arrangement and wrapping, the notification-area icon with its picture and the
// taskbar button.
inline QString describeMain(const TKVMainForm &main)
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
inline QString withSystemColors(QString text)
{
    const QPalette theme = QApplication::palette("QAbstractItemView");
    text.replace(u"{window}"_s, ResolveColor(TColors::system(5), theme)->name());
    text.replace(u"{windowText}"_s, ResolveColor(TColors::system(8), theme)->name());
    return text;
}

} // namespace SettingsDialogTest

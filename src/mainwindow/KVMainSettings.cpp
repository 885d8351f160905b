// The main window's settings: LoadSettings, SaveSettings and the steps that apply the
// settings to the window.
#include "mainwindow/KVMainUnit.h"

#include "catalogue/EntryIcon.h"
#include "catalogue/EntryIcons.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/NotificationIcon.h"
#include "mainwindow/SettingsApply.h"
#include "platform/Prompter.h"
#include "settings/SettingsBackend.h"
#include "settings/SkinSwitcher.h"
#include "widgets/WindowPlace.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>

using namespace Qt::StringLiterals;

void TKVMainForm::LoadSettings()
{
    std::unique_ptr<SettingsKey> key = m_settings->open();
    // The skin is switched as soon as its name is read, before the values after it.
    const bool read =
        ReadSettings(key.get(), Settings, [this](const QString &name) { KVSkin->setSkin(name); });
    if (!read) {
        m_prompter.message(this, u"Error"_s,
                           u"Error reading Registry Settings - loading defaults."_s);
        Settings = DefaultSettings();
        KVSkin->setSkin(Settings.KVSkin);
        // Every value is stored now, the window's place as it is at this moment.
        SaveSettings();
    }
    if (key)
        key->close();
    Settings.KVSkin = KVSkin->currentName();
    applySettings();
}

void TKVMainForm::SaveSettings()
{
    // The fields stay as they are; the window's place, the list's columns and the skin
    // are taken from where they are now.
    KelvaroSettings values = Settings;
    if (values.SaveWindowPos == 1) {
        const QRect normal = NormalWindowRect(*this);
        values.SavedTop = normal.top();
        values.SavedLeft = normal.left();
        values.SavedHeight = normal.height();
        values.SavedWidth = normal.width();
        // A minimised window is saved as a normal one.
        const Qt::WindowStates state = windowState();
        values.SavedState = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized) ? 2 : 0;
    }
    values.NameColumnWidth = GameListView->columnWidth(0);
    values.FileColumnWidth = GameListView->columnWidth(1);
    values.ParameterColumnWidth = GameListView->columnWidth(2);
    values.KVSkin = KVSkin->currentName();

    std::unique_ptr<SettingsKey> key = m_settings->open();
    bool stored = WriteSettings(key.get(), values);
    if (key)
        stored = key->close() && stored;
    if (!stored)
        m_prompter.message(this, u"Error"_s, u"Error writing Registry Settings."_s);
}

void TKVMainForm::applySettings()
{
    // 1. The view mode, as the view command does it (a value outside 0 .. 2 shows the
    // list mode).
    m_views->PopupListChangeClick(Settings.DefaultListMode);
    // 2. Colours.
    applyListColors();
    // 3, 4. The normal rectangle and the state.
    applyPlacement();
    // 5. Columns.
    GameListView->setColumnWidth(0, Settings.NameColumnWidth);
    GameListView->setColumnWidth(1, Settings.FileColumnWidth);
    GameListView->setColumnWidth(2, Settings.ParameterColumnWidth);
    // 6. Repaint.
    GameStatusListBox->update();
    GameListView->update();
    // 7, 8. The icons view: other values leave it as it is.
    GameListView->setIconArrangement(Settings.ListIconViewStyle);
    if (Settings.ListIconWrapText == 0 || Settings.ListIconWrapText == 1)
        GameListView->setWrapText(Settings.ListIconWrapText == 1);
    // 9 to 11. The notification-area picture; a shown icon takes it at once.
    applyTrayPicture();
    // 12. The icon and the taskbar button by ATray.
    m_states->applyTrayRule();
    // 13. The list lays its items out anew.
    GameListView->activeView()->doItemsLayout();
}

void TKVMainForm::applyListColors()
{
    for (QWidget *control :
         {static_cast<QWidget *>(GameListView), static_cast<QWidget *>(GameStatusListBox),
          static_cast<QWidget *>(GameParametersEdit)})
        ApplyListColors(*control, Settings.ListColor, Settings.ListTextColor);
}

void TKVMainForm::applyPlacement()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect normal = FitOntoScreens(
        QRect(Settings.SavedLeft, Settings.SavedTop, Settings.SavedWidth, Settings.SavedHeight),
        screens);

    ++m_ownStateChanges;
    const Qt::WindowStates state = windowState();
    // A window the user minimised stays so (the settings read back after "OK" store a
    // minimised window as a normal one): restoring it would bring it up in front of
    // the windows of other programs. The place and state apply when it comes back.
    const Qt::WindowStates kept = isVisible() ? (state & Qt::WindowMinimized) : Qt::WindowStates();
    const Qt::WindowStates special =
        (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen) & ~kept;
    // A shown window takes the rectangle in the normal state. One that is maximised
    // and stays so keeps it for its return, as does a hidden one, which is mapped in
    // it and maximised by the window manager from there.
    if (isVisible() && (state & special) &&
        !((state & Qt::WindowMaximized) && Settings.SavedState == 2))
        setWindowState(state & ~special);
    SetNormalWindowRect(*this, normal);
    switch (Settings.SavedState) {
    case 0:
        m_showMinimised = false;
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | kept);
        break;
    case 1:
        // A hidden window is shown minimised when it is shown.
        if (isVisible())
            setWindowState(windowState() | Qt::WindowMinimized);
        else
            m_showMinimised = true;
        break;
    case 2:
        m_showMinimised = false;
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized | kept);
        break;
    default:
        break;
    }
    --m_ownStateChanges;
}

void TKVMainForm::applyTrayPicture()
{
    QIcon picture = windowIcon();
    if (!Settings.TrayIconFile.isEmpty()) {
        // The 16x16 image of the location, or the transparent picture.
        TIcon icon;
        IconContext context;
        context.currentDir = ProgramDir;
        context.prompter = &m_prompter;
        context.owner = this;
        LoadEntryIcons(Settings.TrayIconFile, icon, icon, context);
        picture = QIcon(QPixmap::fromImage(icon.image()));
    }
    TrayIcon->setPicture(picture);
}

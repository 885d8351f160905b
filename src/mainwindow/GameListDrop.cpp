#include "mainwindow/GameListDrop.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/GameListView.h"
#include "platform/Shortcut.h"

#include <QFile>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

TGameListDrop::TGameListDrop(CatalogueHost &host, TCatalogueViews &views, TGameListView &list)
    : m_host(host), m_views(views), m_list(list), m_shiftDown([] {
          return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
      })
{}

void TGameListDrop::setShiftQuery(std::function<bool()> shiftDown)
{
    m_shiftDown = std::move(shiftDown);
}

void TGameListDrop::TakeDroppedFiles(const QStringList &files)
{
    const int buttonIndex = m_views.ShownButtonIndex();
    const int row = m_list.currentRow();
    TGameList *const shown = m_views.ShownList();
    if (!shown)
        return;
    // Relative icon names would resolve beside the shown list's file; dropped files
    // come with full paths.
    const IconContext icons{shown->ListDir.isEmpty() ? m_host.programDir() : shown->ListDir,
                            &m_host.prompter(), m_host.mainForm()};

    // The games are appended in drop order and the list file is written once for them
    // all. A shortcut read with Shift down goes once its game is saved, never before.
    std::vector<std::unique_ptr<TGameEntry>> games;
    QStringList readShortcuts;
    const auto save = [&] {
        if (AppendEntriesAndSave(m_host, *shown, std::move(games))) {
            for (const QString &shortcut : std::as_const(readShortcuts))
                QFile::remove(shortcut); // what the removal gives is not looked at
        }
    };
    for (const QString &file : files) {
        const DroppedKind kind = DroppedKindOf(file);
        DroppedGame fields;
        if (kind == DroppedKind::File) {
            fields = DroppedFileGame(file);
        } else {
            TLinkInfoW info;
            QString title;
            try {
                ResolveShortcut(file, info, title);
            } catch (...) {
                // The drop ends here, the error shown; the games before are kept.
                save();
                throw;
            }
            fields = DroppedShortcutGame(file, kind, info, title);
            // A desktop entry is left alone: it is often the desktop's own menu item,
            // and a theme icon is found through it.
            if (kind == DroppedKind::WindowsShortcut && m_shiftDown && m_shiftDown())
                readShortcuts.append(file);
        }
        auto game = std::make_unique<TGame>(fields.Name, fields.FileName, fields.GamePath,
                                            fields.GameParams, fields.IconLocation);
        LoadEntryIcons(game->IconLocation, game->SmallIcon, game->LargeIcon, icons);
        games.push_back(std::move(game));
    }
    save();

    m_views.readGameLists();
    m_views.reshow(buttonIndex, row);
}

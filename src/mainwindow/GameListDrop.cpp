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

namespace {

// A name written as Windows writes it is taken apart as such on every system.
PathSyntax syntaxOf(const QString &path, PathSyntax native)
{
    if (native == PathSyntax::Windows)
        return native;
    const bool windowsName =
        !IsAbsolutePath(path, PathSyntax::Unix) && IsAbsolutePath(path, PathSyntax::Windows);
    return windowsName ? PathSyntax::Windows : native;
}

// "steam://rungameid/70", "https://example.org/": a scheme of two letters or more, so
// that "C:" stays a drive.
bool isAddress(const QString &target)
{
    const qsizetype colon = target.indexOf(u':');
    if (colon < 2 || !target.at(0).isLetter() || target.at(0).unicode() >= 128)
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = target.at(i);
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

QString withTrailingSeparator(const QString &directory, PathSyntax syntax)
{
    const QChar separator = syntax == PathSyntax::Windows ? u'\\' : u'/';
    if (directory.endsWith(separator) || directory.endsWith(u'/'))
        return directory;
    return directory + separator;
}

} // namespace

DroppedKind DroppedKindOf(const QString &path)
{
    const QString extension = ExtractExtension(path);
    if (!IsShortcutExtension(extension))
        return DroppedKind::File;
    return extension == u".lnk" ? DroppedKind::WindowsShortcut : DroppedKind::DesktopEntry;
}

DroppedGame DroppedFileGame(const QString &path, PathSyntax syntax)
{
    DroppedGame game;
    game.GamePath = ExtractDirectory(path, syntax);
    game.Name = RemoveExtension(ExtractFilePart(path, syntax), syntax);
    game.IconLocation = path + u",0"_s;
    game.FileName = path;
    return game;
}

DroppedGame DroppedShortcutGame(const QString &path, DroppedKind kind, const TLinkInfoW &info,
                                const QString &title, PathSyntax syntax)
{
    const PathSyntax targetSyntax = syntaxOf(info.Path, syntax);
    DroppedGame game;
    // An address has no directory to run in.
    game.GamePath = isAddress(info.Path) ? QString() : ExtractDirectory(info.Path, targetSyntax);
    game.Name = RemoveExtension(ExtractFilePart(path, syntax), syntax);
    if (kind == DroppedKind::DesktopEntry) {
        if (!title.isEmpty())
            game.Name = title;
        if (!info.WorkingDirectory.isEmpty())
            game.GamePath = withTrailingSeparator(info.WorkingDirectory, targetSyntax);
    }
    game.FileName = info.Path;
    game.GameParams = info.Arguments;
    game.IconLocation = info.IconPath.isEmpty()
                            ? info.Path + u",0"_s
                            : info.IconPath + u',' + QString::number(info.IconIndex);
    return game;
}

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

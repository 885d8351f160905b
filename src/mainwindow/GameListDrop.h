#pragma once

#include "catalogue/PathHelpers.h"

#include <QString>
#include <QStringList>

#include <functional>

class CatalogueHost;
class TCatalogueViews;
class TGameListView;
struct TLinkInfoW;

// The five fields of a game made from a dropped file.
struct DroppedGame
{
    QString Name;
    QString FileName;
    QString GamePath;
    QString GameParams;
    QString IconLocation;

    friend bool operator==(const DroppedGame &, const DroppedGame &) = default;
};

// What a dropped file is taken for, by the exact, case-sensitive extension of its name
// (ExtractExtension): ".lnk" a Windows shortcut; on Unix desktops ".desktop" a desktop
// entry; anything else ("Foo.LNK" too) a plain file.
enum class DroppedKind { File, WindowsShortcut, DesktopEntry };
DroppedKind DroppedKindOf(const QString &path);

// A program, a document or a folder: the game runs the file itself, in the file's
// directory, with no parameters, and shows the file's icon 0. It is named after the
// file without its last extension ("my.game.exe" gives "my.game").
DroppedGame DroppedFileGame(const QString &path, PathSyntax syntax = NativePathSyntax());

// A shortcut, read into `info`: the game runs the target with the shortcut's arguments
// in the target's directory, and shows the shortcut's icon (the target's icon 0 when
// it names none). A Windows shortcut's game is named after the shortcut file without
// ".lnk". A desktop entry's is named by its `title` (the entry's Name; the file name
// is an identifier like "org.example.Game.desktop"), and runs in the entry's working
// directory when it names one, as the desktop would start it.
//
// A target written as Windows writes it ("C:\Games\Foo\foo.exe", a Windows shortcut
// outside any Wine prefix) is taken apart as a Windows name on every system, so that
// its directory is "C:\Games\Foo\" for Wine. A target that is an address
// ("steam://rungameid/70", a link's URL) has no directory.
DroppedGame DroppedShortcutGame(const QString &path, DroppedKind kind, const TLinkInfoW &info,
                                const QString &title, PathSyntax syntax = NativePathSyntax());

// The game list's file drop (TakeDroppedFiles): every dropped file becomes a game of
// the category that the list shows, appended in drop order; the list file is written
// once for them all; then the catalogue is read again and the same category and row
// are shown.
class TGameListDrop
{
public:
    TGameListDrop(CatalogueHost &host, TCatalogueViews &views, TGameListView &list);

    // Whether the Shift key is down at the moment it is asked; by default the
    // keyboard's state as the platform reports it then. Tests hand in their own.
    void setShiftQuery(std::function<bool()> shiftDown);

    // The files in the order dropped. A shortcut that cannot be read raises
    // KelvaroError: the games made before it are saved, the files after it are not
    // looked at, and the catalogue is not read again. A Windows shortcut read while
    // Shift is down is deleted once its game is saved (and kept when the save fails).
    void TakeDroppedFiles(const QStringList &files);

private:
    CatalogueHost &m_host;
    TCatalogueViews &m_views;
    TGameListView &m_list;
    std::function<bool()> m_shiftDown;
};

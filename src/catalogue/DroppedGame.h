#pragma once

#include "catalogue/PathHelpers.h"

#include <QString>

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

#pragma once

#include "platform/DesktopEntry.h"
#include "platform/Shortcut.h"

#include <QString>

#include <functional>

// Desktop entries (.desktop files) read as shortcuts: Linux desktops, Steam, Lutris,
// Heroic, Flatpak and Wine make one for every installed game, and a dropped one becomes
// a game as a dropped Windows shortcut does.

struct DesktopEntryShortcut
{
    TLinkInfoW info;
    QString title;   // the entry's Name in the user's language; the game's name
    QString problem; // why the entry is no shortcut; empty when it is one
};

// The shortcut that `entry`, read from the file `location`, stands for:
// - Path: the program of the Exec line, found on PATH by `findExecutable` when it is
//   named bare (kept bare when it is not there); of a Type=Link entry, its URL;
// - Arguments: the rest of the Exec line, its field codes expanded as when the entry is
//   started without files (%f %u %F %U and the deprecated codes removed; %c, %k and %i
//   give the Name, the location and "--icon" with the Icon), quoted so that the
//   launcher splits the text back into the same arguments;
// - Description: Comment; WorkingDirectory: the Path key;
// - IconPath: the Icon value when it names a file by absolute path; when it names an
//   icon of the icon theme, the entry file itself, whose icon the icon loader looks up
//   in the theme; empty without Icon. IconIndex: 0.
// The texts are whole, not cut at 260 characters.
//
// Not a shortcut (`problem` says why): data that is no desktop entry, an entry marked
// Hidden (a deleted one), an application without a program to start, a link without
// URL, an entry of any other type. An entry without Type is taken for an application.
DesktopEntryShortcut
DesktopEntryShortcutOf(const DesktopEntry &entry, const QString &location,
                       const std::function<QString(const QString &)> &findExecutable);

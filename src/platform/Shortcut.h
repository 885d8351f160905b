#pragma once

#include <QString>
#include <QStringView>

// What a shortcut says about the program it starts, as the shell's link object reports
// it. The texts of a Windows shortcut hold at most 260 characters: longer values arrive
// cut, as the platform's buffers of 260 characters and a terminator cut them. A desktop
// entry's are whole: cutting its command line would start something else.
struct TLinkInfoW
{
    QString Path{};             // the target, as GetPath with SLGP_UNCPRIORITY gives it
    QString Arguments{};        // the command-line arguments
    QString Description{};      // the shortcut's comment
    QString WorkingDirectory{}; // the working directory stored in the shortcut
    QString IconPath{};         // the icon file; empty when the shortcut names none
    qint32 IconIndex = 0;       // the index of the icon in IconPath

    friend bool operator==(const TLinkInfoW &, const TLinkInfoW &) = default;
};

// Reads the shortcut `file` into `info`. Raises KelvaroError with a text for the user
// when the file cannot be read or is not a valid shortcut; `info` is then unchanged.
//
// Windows shortcuts (".lnk") are read on every platform: through the shell's link
// object on Windows, elsewhere by our own reader of the binary format. Like the shell,
// the reader takes any file that is not of a kind it knows by its extension to be a
// Windows shortcut. Elsewhere, a Windows shortcut that lies inside a Wine prefix (a
// folder holding drive_c and dosdevices) names its files by the prefix's drive
// letters: its target, working directory and icon file are given as the files of this
// system that the prefix's drives hold, where those files exist, and as read otherwise.
//
// On Linux and other Unix desktops, desktop entries (".desktop") are shortcuts too
// (DesktopEntryShortcut.h).
void ResolveShortcut(const QString &file, TLinkInfoW &info);
// The same; `title` receives the name the shortcut gives its target for the user (a
// desktop entry's Name in the user's language), or an empty text when it gives none
// (a Windows shortcut, whose file name names its target).
void ResolveShortcut(const QString &file, TLinkInfoW &info, QString &title);

// Whether files with this extension (from the last dot of the name on, dot included;
// compared exactly, case and all) are shortcuts that ResolveShortcut reads by their
// kind: ".lnk" everywhere, ".desktop" on Unix desktops.
bool IsShortcutExtension(QStringView extension);

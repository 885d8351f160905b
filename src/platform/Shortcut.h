#pragma once

#include <QString>

// What a shortcut says about the program it starts, as the shell's link object reports
// it. Each text holds at most 260 characters: longer values arrive cut, as the
// platform's buffers of 260 characters and a terminator cut them.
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
// Windows shortcut.
void ResolveShortcut(const QString &file, TLinkInfoW &info);

#pragma once

#include "platform/Shortcut.h"

#include <QByteArrayView>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

// The binary format of Windows shortcuts (.lnk files), as Microsoft publishes it in
// [MS-SHLLINK]: a header, then the target ID list, the link info, the string data and
// the extra data blocks, each present as the header's link flags say.
//
// Nothing in the data is trusted: every size, offset and count is checked against the
// data, and data that is cut short or inconsistent anywhere is not a shortcut.
namespace ShellLinkFormat {

// The link flags this reader looks at.
enum LinkFlag : quint32 {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    ForceNoLinkInfo = 0x100,
    HasExpString = 0x200,
    HasExpIcon = 0x4000,
};

// What a shortcut holds, each text complete as stored (not yet cut).
struct Link
{
    quint32 flags = 0;
    qint32 iconIndex = 0;

    // The file-system path the target ID list names: a drive or a network share and
    // the names below it. Empty when there is no ID list or it names something else
    // (a control-panel item, say).
    QString idListPath;

    // From the link info: LocalBasePath followed by CommonPathSuffix when the target
    // was on a local volume; NetName, a backslash and CommonPathSuffix when it was on
    // a network share. Empty when not present.
    QString localPath;
    QString networkPath;

    // The string data.
    QString name;
    QString relativePath;
    QString workingDir;
    QString arguments;
    QString iconLocation;

    // The targets of the environment-variable and icon-environment blocks (with their
    // %VARIABLE% references), when the flags HasExpString and HasExpIcon announce them.
    QString environmentTarget;
    QString iconEnvironmentTarget;
};

// The shortcut in `data`; nullopt when the data is not a valid shortcut.
std::optional<Link> parse(QByteArrayView data);

// The value of an environment variable; nullopt when it is not set. Windows compares
// the names without regard to case: a lookup tries the exact name first, then any
// variable whose name differs only in case.
using EnvironmentLookup = std::function<std::optional<QString>(const QString &name)>;

// A lookup in `environment`.
EnvironmentLookup lookupIn(const QProcessEnvironment &environment);

// `text` with every %NAME% replaced by the variable's value; a lone "%" stays as it is.
// nullopt when a named variable is not set.
std::optional<QString> expandEnvironmentStrings(const QString &text,
                                                const EnvironmentLookup &lookup);

// The six fields the shell reports for the link, the texts cut at 260 characters.
//
// The target: the environment block's path when all its variables are set; else the
// link info's local path, else its network path (the link info is skipped when the
// flag ForceNoLinkInfo says so); else the ID list's path; else the environment
// block's path as stored; else the relative path, taken against `linkDirectory` (the
// directory of the shortcut file). The icon file: the icon-environment block's path
// when all its variables are set; else the icon location; else that block as stored.
TLinkInfoW linkInfo(const Link &link, const QString &linkDirectory,
                    const EnvironmentLookup &lookup);

// At most 260 characters of `text`, as the shell's buffers hold them; a cut never
// leaves half of a surrogate pair behind.
QString cutToBuffer(const QString &text);

} // namespace ShellLinkFormat

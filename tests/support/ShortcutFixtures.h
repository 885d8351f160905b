#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A writer of Windows shortcuts (.lnk files) in the binary format Microsoft publishes
// as [MS-SHLLINK], for tests, benchmarks and fuzzing seeds. Uses Qt Core only.
namespace ShortcutFixtures {

// The target ID list: a root folder, then a drive or a network share, then one file
// entry per name below it.
struct IdList
{
    enum class Root { MyComputer, Network, ControlPanel };
    Root root = Root::MyComputer;
    QString base;      // "C:\" below My Computer, "\\server\share" below Network
    QStringList names; // the folders and the target below the base
    // The version of each file entry's extension block with its long name: 3 (Windows
    // XP), 7, 8 or 9 (Windows 8 on); 0 for none, so that only the short name is stored.
    int extensionVersion = 9;
};

// The link info: a local path (with its volume), a network path, or both.
struct LinkInfo
{
    QString localBasePath;    // empty: no volume ID and local base path
    QString netName;          // empty: no network link
    QString deviceName;       // the network drive ("Z:"); empty: none
    QString commonPathSuffix; // stored in any case (empty when not set)
    // Also the Unicode forms of the strings (a header of 0x24 bytes). The 8-bit forms
    // hold Windows-1252, with '?' for characters it lacks, as Windows writes them.
    bool unicode = false;
};

struct Shortcut
{
    bool unicode = true; // the string data in UTF-16 (flag IsUnicode), else Windows-1252
    std::optional<IdList> idList;
    std::optional<LinkInfo> linkInfo;
    std::optional<QString> name;
    std::optional<QString> relativePath;
    std::optional<QString> workingDir;
    std::optional<QString> arguments;
    std::optional<QString> iconLocation;
    qint32 iconIndex = 0;
    std::optional<QString> environmentTarget;     // with the flag HasExpString
    std::optional<QString> iconEnvironmentTarget; // with the flag HasExpIcon
    quint32 moreFlags = 0;                        // further link flags (ForceNoLinkInfo, say)
    bool otherBlocks = true; // a tracker and a known-folder block before the others
};

// Where the parts of a written shortcut start; -1 for a part it does not have.
struct Layout
{
    qint64 idList = -1;           // the IDListSize field
    qint64 linkInfo = -1;         // the LinkInfoSize field
    qint64 stringData = -1;       // the first string's count
    qint64 extraData = -1;        // the first block's size
    qint64 terminal = -1;         // the terminal block
    qint64 networkLink = -1;      // inside the link info: the network link's size field
    qint64 localBasePath = -1;    // inside the link info: the 8-bit local base path
    qint64 commonPathSuffix = -1; // inside the link info: the 8-bit common path suffix
    qint64 environmentBlock = -1; // the environment-variable block's size field
};

QByteArray shortcutFile(const Shortcut &shortcut, Layout *layout = nullptr);

// A typical shortcut to C:\Games\Foo\foo.exe, as Explorer writes one: ID list, link
// info, working directory, arguments, icon location and extra blocks.
Shortcut typicalShortcut();

} // namespace ShortcutFixtures

#include "ShortcutFixtures.h"

#include "platform/Windows1252.h"

namespace ShortcutFixtures {

namespace {

// Link flags.
constexpr quint32 HasLinkTargetIDList = 0x1;
constexpr quint32 HasLinkInfo = 0x2;
constexpr quint32 HasName = 0x4;
constexpr quint32 HasRelativePath = 0x8;
constexpr quint32 HasWorkingDir = 0x10;
constexpr quint32 HasArguments = 0x20;
constexpr quint32 HasIconLocation = 0x40;
constexpr quint32 IsUnicode = 0x80;
constexpr quint32 HasExpString = 0x200;
constexpr quint32 HasExpIcon = 0x4000;

// Class identifiers, in the order of their bytes as stored.
const QByteArray ShellLinkClsid = QByteArray::fromHex("0114020000000000c000000000000046");
const QByteArray MyComputerClsid = QByteArray::fromHex("e04fd020ea3a6910a2d808002b30309d");
const QByteArray NetworkClsid = QByteArray::fromHex("602c8d20ea3a6910a2d708002b30309d");
const QByteArray ControlPanelClsid = QByteArray::fromHex("7007e12180e3fe4a9c5d2ae0b2a2d2e0");

void append8(QByteArray &data, quint32 value)
{
    data.append(char(value & 0xff));
}

void append16(QByteArray &data, quint32 value)
{
    append8(data, value);
    append8(data, value >> 8);
}

void append32(QByteArray &data, quint32 value)
{
    append16(data, value & 0xffff);
    append16(data, value >> 16);
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text)
        append16(bytes, c.unicode());
    return bytes;
}

QByteArray ansiZ(const QString &text)
{
    return Windows1252::encode(text) + '\0';
}

QByteArray utf16Z(const QString &text)
{
    return utf16(text) + QByteArray(2, '\0');
}

// An 8.3 name in the manner of Windows: upper case, the base cut to six characters
// and "~1" when it is too long, the extension cut to three.
QString shortName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = (dot > 0 ? name.first(dot) : name).toUpper();
    QString extension = dot > 0 ? name.sliced(dot + 1).toUpper() : QString();
    base.removeIf([](QChar c) { return c == u' ' || c == u'.' || c.unicode() > 0x7f; });
    if (base.isEmpty())
        base = QStringLiteral("X");
    if (base.size() > 8 || base.size() != (dot > 0 ? dot : name.size()))
        base = base.first(std::min<qsizetype>(base.size(), 6)) + QStringLiteral("~1");
    extension.truncate(3);
    return extension.isEmpty() ? base : base + u'.' + extension;
}

// One item ID: its size, then its data.
void appendItem(QByteArray &list, const QByteArray &data)
{
    append16(list, quint32(data.size() + 2));
    list.append(data);
}

QByteArray rootItem(const QByteArray &clsid)
{
    QByteArray item;
    append8(item, 0x1F); // root folder
    append8(item, 0x50); // sort index
    item.append(clsid);
    return item;
}

QByteArray fileEntryItem(const QString &name, bool folder, int extensionVersion)
{
    QByteArray item;
    append8(item, folder ? 0x31 : 0x32);
    append8(item, 0);
    append32(item, folder ? 0 : 123456);  // file size
    append32(item, 0x5A2B4C3D);           // modification time (FAT)
    append16(item, folder ? 0x10 : 0x20); // attributes
    item.append(ansiZ(shortName(name)));
    if (item.size() % 2) // the extension block starts at an even offset of the item
        append8(item, 0);
    if (extensionVersion == 0)
        return item;

    const qsizetype blockOffset = item.size() + 2; // inside the whole item ID
    QByteArray block;
    append16(block, 0); // size, set below
    append16(block, quint32(extensionVersion));
    append32(block, 0xBEEF0004);
    append32(block, 0x5A2B4C3D); // creation time
    append32(block, 0x5A2B4C3D); // access time
    const int nameOffset = extensionVersion >= 9   ? 46
                           : extensionVersion == 8 ? 42
                           : extensionVersion == 7 ? 38
                                                   : 20;
    append16(block, quint32(nameOffset));
    if (extensionVersion >= 7) {
        append16(block, 0);
        block.append(QByteArray::fromHex("031e00000000f51e")); // file reference
        block.append(8, '\0');
    }
    append16(block, 0); // no localized name
    if (extensionVersion >= 9)
        append32(block, 0);
    if (extensionVersion >= 8)
        append32(block, 0);
    Q_ASSERT(block.size() == nameOffset);
    block.append(utf16Z(name));
    append16(block, quint32(blockOffset));
    block[0] = char(block.size() & 0xff);
    block[1] = char(block.size() >> 8);
    return item + block;
}

QByteArray idListData(const IdList &list)
{
    QByteArray items;
    switch (list.root) {
    case IdList::Root::MyComputer: {
        appendItem(items, rootItem(MyComputerClsid));
        QByteArray volume;
        append8(volume, 0x2F);
        volume.append(ansiZ(list.base));
        volume = volume.leftJustified(23, '\0'); // the drive field is padded
        appendItem(items, volume);
        break;
    }
    case IdList::Root::Network: {
        appendItem(items, rootItem(NetworkClsid));
        QByteArray share;
        append8(share, 0xC3); // a network share
        append8(share, 0x01); // flags
        share.append(ansiZ(list.base));
        share.append(ansiZ(QStringLiteral("Microsoft Network")));
        append16(share, 0);
        appendItem(items, share);
        break;
    }
    case IdList::Root::ControlPanel:
        appendItem(items, rootItem(ControlPanelClsid));
        break;
    }
    for (qsizetype i = 0; i < list.names.size(); ++i)
        appendItem(items,
                   fileEntryItem(list.names[i], i + 1 < list.names.size(), list.extensionVersion));
    append16(items, 0); // terminal ID
    return items;
}

QByteArray linkInfoData(const LinkInfo &info, Layout &layout, qint64 at)
{
    const bool local = !info.localBasePath.isEmpty();
    const bool network = !info.netName.isEmpty();
    const quint32 headerSize = info.unicode ? 0x24 : 0x1C;

    // The parts after the header, each at the offset recorded for it.
    QByteArray body;
    quint32 volumeIdOffset = 0, localBasePathOffset = 0, networkOffset = 0;
    quint32 localBasePathOffsetUnicode = 0;
    if (local) {
        volumeIdOffset = headerSize + quint32(body.size());
        append32(body, 0x11);       // size
        append32(body, 3);          // a fixed drive
        append32(body, 0x307A8A81); // serial number
        append32(body, 0x10);       // label offset
        append8(body, 0);           // empty label
        localBasePathOffset = headerSize + quint32(body.size());
        body.append(ansiZ(info.localBasePath));
    }
    if (network) {
        networkOffset = headerSize + quint32(body.size());
        const bool device = !info.deviceName.isEmpty();
        const quint32 fixed = info.unicode ? 0x1C : 0x14;
        QByteArray strings;
        const quint32 netNameOffset = fixed;
        strings.append(ansiZ(info.netName));
        const quint32 deviceNameOffset = device ? fixed + quint32(strings.size()) : 0;
        if (device)
            strings.append(ansiZ(info.deviceName));
        quint32 netNameOffsetUnicode = 0, deviceNameOffsetUnicode = 0;
        if (info.unicode) {
            netNameOffsetUnicode = fixed + quint32(strings.size());
            strings.append(utf16Z(info.netName));
            if (device) {
                deviceNameOffsetUnicode = fixed + quint32(strings.size());
                strings.append(utf16Z(info.deviceName));
            }
        }
        append32(body, fixed + quint32(strings.size()));
        append32(body, (device ? 0x1 : 0) | 0x2); // ValidDevice, ValidNetType
        append32(body, netNameOffset);
        append32(body, deviceNameOffset);
        append32(body, 0x00020000); // WNNC_NET_LANMAN
        if (info.unicode) {
            append32(body, netNameOffsetUnicode);
            append32(body, deviceNameOffsetUnicode);
        }
        body.append(strings);
    }
    const quint32 suffixOffset = headerSize + quint32(body.size());
    body.append(ansiZ(info.commonPathSuffix));
    quint32 suffixOffsetUnicode = 0;
    if (info.unicode) {
        if (local) {
            localBasePathOffsetUnicode = headerSize + quint32(body.size());
            body.append(utf16Z(info.localBasePath));
        }
        suffixOffsetUnicode = headerSize + quint32(body.size());
        body.append(utf16Z(info.commonPathSuffix));
    }

    QByteArray data;
    append32(data, headerSize + quint32(body.size()));
    append32(data, headerSize);
    append32(data, (local ? 0x1 : 0) | (network ? 0x2 : 0));
    append32(data, volumeIdOffset);
    append32(data, localBasePathOffset);
    append32(data, networkOffset);
    append32(data, suffixOffset);
    if (info.unicode) {
        append32(data, localBasePathOffsetUnicode);
        append32(data, suffixOffsetUnicode);
    }
    data.append(body);
    layout.networkLink = network ? at + networkOffset : -1;
    layout.localBasePath = local ? at + localBasePathOffset : -1;
    layout.commonPathSuffix = at + suffixOffset;
    return data;
}

void appendString(QByteArray &data, const QString &text, bool unicode)
{
    append16(data, quint32(text.size()));
    data.append(unicode ? utf16(text) : Windows1252::encode(text));
}

// An environment-variable or icon-environment block: the target in a field of 260
// bytes and in one of 520 bytes, each ended by a zero where it fits.
QByteArray environmentBlock(quint32 signature, const QString &target)
{
    QByteArray block;
    append32(block, 0x314);
    append32(block, signature);
    block.append(Windows1252::encode(target).leftJustified(260, '\0', true));
    block.append(utf16(target).leftJustified(520, '\0', true));
    return block;
}

} // namespace

QByteArray shortcutFile(const Shortcut &s, Layout *layoutOut)
{
    Layout layout;
    quint32 flags = s.moreFlags;
    if (s.idList)
        flags |= HasLinkTargetIDList;
    if (s.linkInfo)
        flags |= HasLinkInfo;
    if (s.name)
        flags |= HasName;
    if (s.relativePath)
        flags |= HasRelativePath;
    if (s.workingDir)
        flags |= HasWorkingDir;
    if (s.arguments)
        flags |= HasArguments;
    if (s.iconLocation)
        flags |= HasIconLocation;
    if (s.unicode)
        flags |= IsUnicode;
    if (s.environmentTarget)
        flags |= HasExpString;
    if (s.iconEnvironmentTarget)
        flags |= HasExpIcon;

    QByteArray data;
    append32(data, 0x4C);
    data.append(ShellLinkClsid);
    append32(data, flags);
    append32(data, 0x20); // FILE_ATTRIBUTE_ARCHIVE
    for (int i = 0; i < 3; ++i) {
        append32(data, 0xF2EEE9D0); // creation, access and write times
        append32(data, 0x01C91515);
    }
    append32(data, 123456); // file size
    append32(data, quint32(s.iconIndex));
    append32(data, 1); // SW_SHOWNORMAL
    append16(data, 0); // no hot key
    append16(data, 0);
    append32(data, 0);
    append32(data, 0);
    Q_ASSERT(data.size() == 0x4C);

    if (s.idList) {
        layout.idList = data.size();
        const QByteArray list = idListData(*s.idList);
        append16(data, quint32(list.size()));
        data.append(list);
    }
    if (s.linkInfo) {
        layout.linkInfo = data.size();
        data.append(linkInfoData(*s.linkInfo, layout, data.size()));
    }
    layout.stringData = data.size();
    for (const std::optional<QString> *text :
         {&s.name, &s.relativePath, &s.workingDir, &s.arguments, &s.iconLocation}) {
        if (*text)
            appendString(data, **text, s.unicode);
    }

    layout.extraData = data.size();
    if (s.otherBlocks) {
        // A tracker block: size, signature, length, version, machine ID, two pairs of
        // object identifiers.
        append32(data, 0x60);
        append32(data, 0xA0000003);
        append32(data, 0x58);
        append32(data, 0);
        data.append(QByteArray("kelvaro-pc").leftJustified(16, '\0'));
        data.append(64, '\x5A');
        // A known-folder block: size, signature, folder ID, offset into the ID list.
        append32(data, 0x1C);
        append32(data, 0xA000000B);
        data.append(QByteArray::fromHex("905f5f3d5926a346a3b0e8d66b8c7c29"));
        append32(data, 0);
    }
    if (s.environmentTarget) {
        layout.environmentBlock = data.size();
        data.append(environmentBlock(0xA0000001, *s.environmentTarget));
    }
    if (s.iconEnvironmentTarget)
        data.append(environmentBlock(0xA0000007, *s.iconEnvironmentTarget));
    layout.terminal = data.size();
    append32(data, 0);

    if (layoutOut)
        *layoutOut = layout;
    return data;
}

Shortcut typicalShortcut()
{
    Shortcut s;
    s.idList = IdList{IdList::Root::MyComputer,
                      QStringLiteral("C:\\"),
                      {QStringLiteral("Games"), QStringLiteral("Foo"), QStringLiteral("foo.exe")},
                      9};
    s.linkInfo = LinkInfo{QStringLiteral("C:\\Games\\Foo\\foo.exe"), {}, {}, {}, true};
    s.name = QStringLiteral("Play Foo");
    s.relativePath = QStringLiteral("..\\Games\\Foo\\foo.exe");
    s.workingDir = QStringLiteral("C:\\Games\\Foo");
    s.arguments = QStringLiteral("-window -nosound");
    s.iconLocation = QStringLiteral("C:\\Games\\Foo\\foo.ico");
    s.iconIndex = 2;
    return s;
}

} // namespace ShortcutFixtures

#include "platform/ShellLinkFormat.h"

#include "platform/IconByteReader.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ShellLinkFormat {

namespace {

constexpr quint32 HeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046}, as stored (the first three fields little-endian).
constexpr char LinkClsid[16] = {'\x01', '\x14', '\x02', '\x00', '\x00', '\x00', '\x00', '\x00',
                                '\xC0', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x46'};

// Link info.
constexpr quint32 LinkInfoHeaderSizeAnsi = 0x1C;
constexpr quint32 LinkInfoHeaderSizeUnicode = 0x24; // and larger: the Unicode offsets follow
constexpr quint32 VolumeIDAndLocalBasePath = 0x1;
constexpr quint32 CommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr quint32 VolumeIDMinSize = 0x11; // the size must be greater than 0x10
constexpr quint32 NetworkLinkHeaderSize = 0x14;
constexpr quint32 NetworkLinkHeaderSizeUnicode = 0x1C;
constexpr quint32 ValidDevice = 0x1;

// Extra data.
constexpr quint32 EnvironmentVariableDataBlock = 0xA0000001;
constexpr quint32 IconEnvironmentDataBlock = 0xA0000007;
constexpr quint32 EnvironmentBlockSize = 0x314;
constexpr qint64 EnvironmentAnsiSize = 260;
constexpr qint64 EnvironmentUnicodeSize = 520;

// Shell items of the target ID list.
constexpr quint8 RootFolderItem = 0x1F;
constexpr quint8 ItemClassMask = 0x70;
constexpr quint8 VolumeItem = 0x20;
constexpr quint8 FileEntryItem = 0x30;
constexpr quint8 NetworkLocationItem = 0x40;
constexpr quint8 FileEntryUnicodeName = 0x04;
constexpr quint32 FileEntryExtension = 0xBEEF0004;
// {20D04FE0-3AEA-1069-A2D8-08002B30309D} and {208D2C60-3AEA-1069-A2D7-08002B30309D}.
constexpr char MyComputerClsid[16] = {'\xE0', '\x4F', '\xD0', '\x20', '\xEA', '\x3A',
                                      '\x69', '\x10', '\xA2', '\xD8', '\x08', '\x00',
                                      '\x2B', '\x30', '\x30', '\x9D'};
constexpr char NetworkClsid[16] = {'\x60', '\x2C', '\x8D', '\x20', '\xEA', '\x3A', '\x69', '\x10',
                                   '\xA2', '\xD7', '\x08', '\x00', '\x2B', '\x30', '\x30', '\x9D'};

constexpr qsizetype BufferCharacters = 260;

// UTF-16LE text at any alignment.
QString fromUtf16Le(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    if (units > 0)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    return text;
}

bool equalBytes(QByteArrayView bytes, const char (&expected)[16])
{
    return bytes.size() == 16 && std::memcmp(bytes.data(), expected, 16) == 0;
}

// A string that ends with a zero inside `data`, starting at `offset`: 8-bit characters
// of the Windows code page, or UTF-16LE. nullopt when it does not end inside.
std::optional<QString> ansiString(QByteArrayView data, qint64 offset)
{
    if (offset < 0 || offset >= data.size())
        return std::nullopt;
    const QByteArrayView rest = data.sliced(offset);
    const qsizetype end = rest.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return Windows1252::decode(rest.first(end));
}

std::optional<QString> unicodeString(QByteArrayView data, qint64 offset)
{
    if (offset < 0 || offset >= data.size())
        return std::nullopt;
    for (qint64 end = offset; end + 1 < data.size(); end += 2) {
        if (data[end] == '\0' && data[end + 1] == '\0')
            return fromUtf16Le(data.sliced(offset, end - offset));
    }
    return std::nullopt;
}

// A fixed field of `data` that holds a string up to its first zero, or all of it.
QString ansiField(QByteArrayView field)
{
    const qsizetype end = field.indexOf('\0');
    return Windows1252::decode(end < 0 ? field : field.first(end));
}

QString unicodeField(QByteArrayView field)
{
    qsizetype units = 0;
    while (units * 2 + 1 < field.size() &&
           (field[units * 2] != '\0' || field[units * 2 + 1] != '\0'))
        ++units;
    return fromUtf16Le(field.first(units * 2));
}

// `name` appended to `path` with one backslash between them.
void appendComponent(QString &path, const QString &name)
{
    if (!path.isEmpty() && !path.endsWith(u'\\'))
        path += u'\\';
    path += name;
}

// --- Target ID list ----------------------------------------------------------------------

// The item IDs of an ID list (each without its size field); nullopt when their sizes do
// not add up to the list's size with the terminating zero as its last two bytes.
std::optional<QList<QByteArrayView>> splitIdList(QByteArrayView list)
{
    IconByteReader r(list);
    QList<QByteArrayView> items;
    qint64 pos = 0;
    for (;;) {
        const quint16 size = r.u16(pos);
        if (!r.ok())
            return std::nullopt;
        if (size == 0)
            return pos + 2 == list.size() ? std::optional(items) : std::nullopt;
        if (size < 2 || !r.fits(pos, size))
            return std::nullopt;
        items.append(list.sliced(pos + 2, size - 2));
        pos += size;
    }
}

// Where the long name starts in a file entry's extension block, by the block's version.
qint64 longNameOffset(quint16 version)
{
    if (version >= 9)
        return 46;
    if (version == 8)
        return 42;
    if (version == 7)
        return 38;
    return version >= 3 ? 20 : -1;
}

// The name of a file or folder item: the long name of its extension block when it has
// one, else its primary (short) name. nullopt when the item cannot be read.
std::optional<QString> fileEntryName(QByteArrayView item)
{
    // type, an unused byte, size (4), modification time (4), attributes (2), name
    constexpr qint64 NameOffset = 12;
    const bool unicode = item[0] & FileEntryUnicodeName;
    const std::optional<QString> primary =
        unicode ? unicodeString(item, NameOffset) : ansiString(item, NameOffset);
    if (!primary)
        return std::nullopt;
    qint64 pos = NameOffset + (primary->size() + 1) * (unicode ? 2 : 1);
    pos += pos % 2; // the extension blocks start at an even offset

    IconByteReader r(item);
    while (r.fits(pos, 8)) {
        const quint16 size = r.u16(pos);
        if (size < 8 || !r.fits(pos, size))
            break;
        if (r.u32(pos + 4) == FileEntryExtension) {
            const qint64 offset = longNameOffset(r.u16(pos + 2));
            if (offset > 0) {
                if (std::optional<QString> name = unicodeString(item.sliced(pos, size), offset))
                    return name;
            }
            break;
        }
        pos += size;
    }
    return primary;
}

// The file-system path of the ID list: "My Computer", a drive and the names below it,
// or "Network", a share and the names below it. Empty for anything else.
QString idListPath(const QList<QByteArrayView> &items)
{
    if (items.isEmpty() || items[0].size() < 18 || quint8(items[0][0]) != RootFolderItem)
        return QString();
    const QByteArrayView root = items[0].sliced(2, 16);
    const auto itemClass = [](QByteArrayView item) {
        return item.isEmpty() ? -1 : quint8(item[0]) & ItemClassMask;
    };

    QString path;
    qsizetype i = 1;
    if (equalBytes(root, MyComputerClsid)) {
        if (i >= items.size() || itemClass(items[i]) != VolumeItem)
            return QString();
        const std::optional<QString> drive = ansiString(items[i], 1); // "C:\"
        if (!drive || drive->isEmpty())
            return QString();
        path = *drive;
        ++i;
    } else if (equalBytes(root, NetworkClsid)) {
        // Domain, server, share: each item holds the whole location ("\\server\share").
        while (i < items.size() && itemClass(items[i]) == NetworkLocationItem) {
            const std::optional<QString> location = ansiString(items[i], 2);
            if (!location || location->isEmpty())
                return QString();
            path = *location;
            ++i;
        }
        if (path.isEmpty())
            return QString();
    } else {
        return QString();
    }
    for (; i < items.size(); ++i) {
        if (itemClass(items[i]) != FileEntryItem)
            return QString();
        const std::optional<QString> name = fileEntryName(items[i]);
        if (!name || name->isEmpty())
            return QString();
        appendComponent(path, *name);
    }
    return path;
}

// --- Link info -----------------------------------------------------------------------------

bool readNetworkLink(QByteArrayView info, quint32 offset, const QString &suffix, Link &link)
{
    IconByteReader r(info);
    const quint32 size = r.u32(offset);
    if (!r.ok() || size < NetworkLinkHeaderSize || !r.fits(offset, size))
        return false;
    const QByteArrayView net = info.sliced(offset, size);
    IconByteReader n(net);
    const quint32 flags = n.u32(4);
    const quint32 netNameOffset = n.u32(8);
    const quint32 deviceNameOffset = n.u32(12);
    // Offsets past the fixed fields announce the Unicode offsets after them.
    const bool hasUnicode = netNameOffset > NetworkLinkHeaderSize;
    const quint32 headerSize = hasUnicode ? NetworkLinkHeaderSizeUnicode : NetworkLinkHeaderSize;
    if (!n.fits(0, headerSize) || netNameOffset < headerSize)
        return false;
    std::optional<QString> netName = ansiString(net, netNameOffset);
    if (!netName)
        return false;
    if (flags & ValidDevice) {
        if (deviceNameOffset < headerSize || !ansiString(net, deviceNameOffset))
            return false;
    }
    if (hasUnicode) {
        const quint32 netNameOffsetUnicode = n.u32(0x14);
        const quint32 deviceNameOffsetUnicode = n.u32(0x18);
        if (netNameOffsetUnicode != 0) {
            netName = netNameOffsetUnicode < headerSize ? std::nullopt
                                                        : unicodeString(net, netNameOffsetUnicode);
            if (!netName)
                return false;
        }
        if ((flags & ValidDevice) && deviceNameOffsetUnicode != 0 &&
            (deviceNameOffsetUnicode < headerSize || !unicodeString(net, deviceNameOffsetUnicode)))
            return false;
    }
    link.networkPath = *netName;
    if (!suffix.isEmpty())
        appendComponent(link.networkPath, suffix);
    return true;
}

bool readLinkInfo(QByteArrayView info, Link &link)
{
    IconByteReader r(info);
    const quint32 headerSize = r.u32(4);
    const quint32 flags = r.u32(8);
    const quint32 volumeIdOffset = r.u32(12);
    const quint32 localBasePathOffset = r.u32(16);
    const quint32 networkLinkOffset = r.u32(20);
    const quint32 commonPathSuffixOffset = r.u32(24);
    if (!r.ok() ||
        (headerSize != LinkInfoHeaderSizeAnsi && headerSize < LinkInfoHeaderSizeUnicode) ||
        headerSize > info.size())
        return false;
    const bool hasUnicode = headerSize >= LinkInfoHeaderSizeUnicode;
    const quint32 localBasePathOffsetUnicode = hasUnicode ? r.u32(28) : 0;
    const quint32 commonPathSuffixOffsetUnicode = hasUnicode ? r.u32(32) : 0;
    // Every string lies after the header.
    const auto stringAt = [&](quint32 offset, bool unicode) -> std::optional<QString> {
        if (offset < headerSize)
            return std::nullopt;
        return unicode ? unicodeString(info, offset) : ansiString(info, offset);
    };

    std::optional<QString> suffix = stringAt(commonPathSuffixOffset, false);
    if (!suffix)
        return false;
    if (commonPathSuffixOffsetUnicode != 0) {
        suffix = stringAt(commonPathSuffixOffsetUnicode, true);
        if (!suffix)
            return false;
    }

    if (flags & VolumeIDAndLocalBasePath) {
        const quint32 volumeIdSize = r.u32(volumeIdOffset);
        if (!r.ok() || volumeIdOffset < headerSize || volumeIdSize < VolumeIDMinSize ||
            !r.fits(volumeIdOffset, volumeIdSize))
            return false;
        std::optional<QString> base = stringAt(localBasePathOffset, false);
        if (!base)
            return false;
        if (localBasePathOffsetUnicode != 0) {
            base = stringAt(localBasePathOffsetUnicode, true);
            if (!base)
                return false;
        }
        link.localPath = *base + *suffix;
    }
    if (flags & CommonNetworkRelativeLinkAndPathSuffix) {
        if (networkLinkOffset < headerSize ||
            !readNetworkLink(info, networkLinkOffset, *suffix, link))
            return false;
    }
    return true;
}

// --- Extra data ----------------------------------------------------------------------------

QString environmentTarget(QByteArrayView block)
{
    const QString unicode =
        unicodeField(block.sliced(8 + EnvironmentAnsiSize, EnvironmentUnicodeSize));
    return unicode.isEmpty() ? ansiField(block.sliced(8, EnvironmentAnsiSize)) : unicode;
}

} // namespace

std::optional<Link> parse(QByteArrayView data)
{
    IconByteReader r(data);
    if (r.u32(0) != HeaderSize || !r.fits(0, HeaderSize) ||
        !equalBytes(data.sliced(4, 16), LinkClsid))
        return std::nullopt;
    Link link;
    link.flags = r.u32(0x14);
    link.iconIndex = r.i32(0x38);
    qint64 pos = HeaderSize;

    if (link.flags & HasLinkTargetIDList) {
        const quint16 size = r.u16(pos);
        if (!r.ok() || !r.fits(pos + 2, size))
            return std::nullopt;
        const std::optional<QList<QByteArrayView>> items = splitIdList(data.sliced(pos + 2, size));
        if (!items)
            return std::nullopt;
        link.idListPath = idListPath(*items);
        pos += 2 + size;
    }

    if (link.flags & HasLinkInfo) {
        const quint32 size = r.u32(pos);
        if (!r.ok() || size < LinkInfoHeaderSizeAnsi || !r.fits(pos, size) ||
            !readLinkInfo(data.sliced(pos, size), link))
            return std::nullopt;
        pos += size;
    }

    const bool unicode = link.flags & IsUnicode;
    const std::pair<quint32, QString *> strings[] = {{HasName, &link.name},
                                                     {HasRelativePath, &link.relativePath},
                                                     {HasWorkingDir, &link.workingDir},
                                                     {HasArguments, &link.arguments},
                                                     {HasIconLocation, &link.iconLocation}};
    for (const auto &[flag, target] : strings) {
        if (!(link.flags & flag))
            continue;
        const qint64 count = r.u16(pos);
        const qint64 bytes = count * (unicode ? 2 : 1);
        if (!r.ok() || !r.fits(pos + 2, bytes))
            return std::nullopt;
        const QByteArrayView text = data.sliced(pos + 2, bytes);
        *target = unicode ? fromUtf16Le(text) : Windows1252::decode(text);
        pos += 2 + bytes;
    }

    // Blocks until the terminal block, a size below 4.
    for (;;) {
        const quint32 size = r.u32(pos);
        if (!r.ok())
            return std::nullopt;
        if (size < 4)
            break;
        if (size < 8 || !r.fits(pos, size))
            return std::nullopt;
        const quint32 signature = r.u32(pos + 4);
        if (signature == EnvironmentVariableDataBlock || signature == IconEnvironmentDataBlock) {
            if (size != EnvironmentBlockSize)
                return std::nullopt;
            const bool icon = signature == IconEnvironmentDataBlock;
            QString &target = icon ? link.iconEnvironmentTarget : link.environmentTarget;
            if ((link.flags & (icon ? HasExpIcon : HasExpString)) && target.isEmpty())
                target = environmentTarget(data.sliced(pos, size));
        }
        pos += size;
    }
    return link;
}

EnvironmentLookup lookupIn(const QProcessEnvironment &environment)
{
    return [environment](const QString &name) -> std::optional<QString> {
        if (environment.contains(name))
            return environment.value(name);
        const QStringList keys = environment.keys();
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const QString &k) {
            return k.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (key == keys.end())
            return std::nullopt;
        return environment.value(*key);
    };
}

std::optional<QString> expandEnvironmentStrings(const QString &text,
                                                const EnvironmentLookup &lookup)
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0) {
            result += QStringView(text).sliced(pos);
            break;
        }
        result += QStringView(text).sliced(pos, open - pos);
        if (close == open + 1) { // "%%": the first is text, the second may open a name
            result += u'%';
            pos = close;
            continue;
        }
        const std::optional<QString> value = lookup(text.sliced(open + 1, close - open - 1));
        if (!value)
            return std::nullopt;
        result += *value;
        pos = close + 1;
    }
    return result;
}

QString cutToBuffer(const QString &text)
{
    if (text.size() <= BufferCharacters)
        return text;
    const qsizetype size =
        text[BufferCharacters - 1].isHighSurrogate() ? BufferCharacters - 1 : BufferCharacters;
    return text.first(size);
}

TLinkInfoW linkInfo(const Link &link, const QString &linkDirectory, const EnvironmentLookup &lookup)
{
    const auto expanded = [&](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return std::nullopt;
        return expandEnvironmentStrings(text, lookup);
    };

    QString path;
    const bool useLinkInfo = !(link.flags & ForceNoLinkInfo);
    if (std::optional<QString> target = expanded(link.environmentTarget))
        path = *target;
    else if (useLinkInfo && !link.localPath.isEmpty())
        path = link.localPath;
    else if (useLinkInfo && !link.networkPath.isEmpty())
        path = link.networkPath;
    else if (!link.idListPath.isEmpty())
        path = link.idListPath;
    else if (!link.environmentTarget.isEmpty())
        path = link.environmentTarget;
    else if (!link.relativePath.isEmpty())
        path =
            QDir::cleanPath(linkDirectory + u'/' + QString(link.relativePath).replace(u'\\', u'/'));

    QString icon;
    if (std::optional<QString> target = expanded(link.iconEnvironmentTarget))
        icon = *target;
    else if (!link.iconLocation.isEmpty())
        icon = link.iconLocation;
    else
        icon = link.iconEnvironmentTarget;

    TLinkInfoW info;
    info.Path = cutToBuffer(path);
    info.Arguments = cutToBuffer(link.arguments);
    info.Description = cutToBuffer(link.name);
    info.WorkingDirectory = cutToBuffer(link.workingDir);
    info.IconPath = cutToBuffer(icon);
    info.IconIndex = link.iconIndex;
    return info;
}

} // namespace ShellLinkFormat

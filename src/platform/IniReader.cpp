// The catalogue's read-only parser of list files (declared in IniFile.h).
#include "platform/IniFile.h"

#include "platform/IniText.h"
#include "platform/Windows1252.h"

#include <QFileDevice>
#include <QHash>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace IniText;

namespace {

// A key line of a section read: where its trimmed key and its stored value lie in the
// text, in its units (characters of UTF-16 text, bytes of 8-bit text). A list file
// holds at most 256 MB, so 32 bits hold every offset.
struct ReaderKey
{
    quint32 keyBegin = 0;
    quint32 keyEnd = 0;
    quint32 valueBegin = 0;
    quint32 valueEnd = 0;
};

struct ReaderSection
{
    QString name;
    quint32 firstKey = 0; // into Data::keys
    quint32 keyCount = 0;
};

// How the text is kept: decoded (UTF-16), or as the file's bytes.
enum class Storage : quint8 { Utf16, Utf8, Cp1252 };

// Every character that gives the syntax its shape is ASCII, and in UTF-8 and
// Windows-1252 an ASCII byte always stands for that character alone: 8-bit text is
// parsed as bytes, and a piece decodes to what the same piece of the decoded file is.

template <typename Unit> bool isBlankUnit(Unit c)
{
    return c == Unit(' ') || c == Unit('\t') || c == Unit('\v') || c == Unit('\f');
}

const char16_t *lineBreak(const char16_t *p, const char16_t *end)
{
    return findLineBreak(p, end);
}

const char *lineBreak(const char *p, const char *end)
{
    return std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
}

char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
}

// Reads the rest of the file into `bytes`; false when reading fails or (`tooLarge`)
// more than `limit` bytes come.
bool readBounded(QFileDevice &file, qint64 limit, QByteArray &bytes, bool &tooLarge)
{
    // The size is only a hint: the file is read to its end. One byte more than the
    // size lets the end show without growing the buffer.
    qint64 room = file.isSequential() ? 64 * 1024 : file.size() - file.pos();
    room = std::min(std::max<qint64>(room, 0) + 1, limit + 1);
    bytes = QByteArray(qsizetype(room), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit) {
                tooLarge = true;
                return false;
            }
            bytes.resize(qsizetype(std::min(filled * 2, limit + 1)));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0 || file.error() != QFileDevice::NoError)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit) {
        tooLarge = true;
        return false;
    }
    bytes.resize(qsizetype(filled));
    return true;
}

} // namespace

struct IniReader::Data
{
    Storage storage = Storage::Utf16;
    QString text;       // UTF-16 text
    QByteArray bytes;   // 8-bit text: the file's bytes
    qsizetype base = 0; // where the 8-bit text starts in `bytes` (after a byte-order mark)
    std::vector<ReaderSection> sections; // the first of each name only
    std::vector<ReaderKey> keys;         // the key lines of those sections, in file order
    mutable QString lastValue;           // the value last read from 8-bit text

    void parseText(QString decoded)
    {
        storage = Storage::Utf16;
        text = std::move(decoded);
        const auto *begin = reinterpret_cast<const char16_t *>(text.constData());
        parse(begin, begin + text.size());
    }

    void parseBytes(const QByteArray &file, qsizetype start, Storage as)
    {
        storage = as;
        bytes = file;
        base = start;
        parse(bytes.constData() + base, bytes.constData() + bytes.size());
    }

    template <typename Unit> void parse(const Unit *begin, const Unit *stop);

    // A piece of the 8-bit text as characters.
    QString decode(const char *p, qsizetype size) const
    {
        if (storage == Storage::Cp1252)
            return Windows1252::decode(QByteArrayView(p, size));
        if (std::all_of(p, p + size, [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(p, size);
        // Valid UTF-8: a mark inside the text is a character, as it is to the document.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(p, size));
    }

    // A section name or key as stored, from the text's units.
    template <typename Unit> QString stored(const Unit *p, const Unit *end) const
    {
        if constexpr (std::is_same_v<Unit, char16_t>)
            return QStringView(p, end).toString();
        else
            return decode(p, end - p);
    }

    bool keyMatches(const ReaderKey &k, QStringView key) const;
    QStringView valueOf(const ReaderKey &k) const;
};

// The lines are classified as IniDocument::Data::addParsedLine classifies them; only
// what a read can reach is kept: the lines before the first section and those of a
// duplicate section are passed over.
template <typename Unit>
void IniReader::Data::parse(const Unit *const begin, const Unit *const stop)
{
    // The start of the line after the one ending at `end`.
    const auto after = [stop](const Unit *end) { return end == stop ? stop : end + 1; };

    QHash<NameKey, qsizetype> seen;
    bool inSection = false; // in the first section of its name
    const Unit *p = begin;
    while (p < stop) {
        const Unit *first = p;
        while (first < stop && isBlankUnit(*first))
            ++first;
        if (first < stop && *first == Unit('[')) {
            const Unit *const end = lineBreak(first, stop);
            // The name ends at the last "]" of the line.
            const Unit *close = end;
            while (close > first + 1 && close[-1] != Unit(']'))
                --close;
            if (close > first + 1) {
                const Unit *nameBegin = first + 1;
                const Unit *nameEnd = close - 1;
                while (nameBegin < nameEnd && isBlankUnit(*nameBegin))
                    ++nameBegin;
                while (nameEnd > nameBegin && isBlankUnit(nameEnd[-1]))
                    --nameEnd;
                QString name = stored(nameBegin, nameEnd);
                if (isEscaped(name))
                    name = unescape(name);
                const qsizetype before = seen.size();
                seen.insert(NameKey{name}, 0);
                inSection = seen.size() > before;
                if (inSection) {
                    ReaderSection &section = sections.emplace_back();
                    section.name = std::move(name);
                    section.firstKey = quint32(keys.size());
                }
                p = after(end);
                continue;
            }
            // Not a header after all: read on as any other line.
        }
        if (!inSection || (first < stop && *first == Unit(';'))) {
            p = after(lineBreak(first, stop)); // before any section, in a duplicate, a comment
            continue;
        }
        const Unit *eq = first;
        while (eq < stop && *eq != Unit('=') && *eq != Unit('\r') && *eq != Unit('\n'))
            ++eq;
        if (eq == stop || *eq != Unit('=')) {
            p = after(eq);
            continue;
        }
        const Unit *keyEnd = eq;
        while (keyEnd > first && isBlankUnit(keyEnd[-1]))
            --keyEnd;
        const Unit *const end = lineBreak(eq + 1, stop);
        keys.push_back({quint32(first - begin), quint32(keyEnd - begin), quint32(eq + 1 - begin),
                        quint32(end - begin)});
        ++sections.back().keyCount;
        p = after(end);
    }
}

bool IniReader::Data::keyMatches(const ReaderKey &k, QStringView key) const
{
    if (storage == Storage::Utf16) {
        const QStringView name = QStringView(text).sliced(k.keyBegin, k.keyEnd - k.keyBegin);
        return isEscaped(name) ? namesEqual(unescape(name), key) : namesEqual(name, key);
    }
    const char *const p = bytes.constData() + base + k.keyBegin;
    const qsizetype size = k.keyEnd - k.keyBegin;
    const bool ascii = std::all_of(p, p + size, [](char c) { return uchar(c) < 0x80; });
    if (ascii && !(size >= 2 && p[0] == '%' && p[1] == '%')) {
        // The usual case, compared without decoding: as namesEqual compares, up to the
        // first character of the key that is not ASCII.
        if (size != key.size())
            return false;
        qsizetype i = 0;
        for (; i < size && key[i].unicode() < 0x80; ++i) {
            if (foldAscii(uchar(p[i])) != foldAscii(key[i].unicode()))
                return false;
        }
        if (i == size)
            return true;
    }
    const QString name = decode(p, size);
    return isEscaped(name) ? namesEqual(unescape(name), key) : namesEqual(name, key);
}

QStringView IniReader::Data::valueOf(const ReaderKey &k) const
{
    if (storage == Storage::Utf16)
        return readableValue(QStringView(text).sliced(k.valueBegin, k.valueEnd - k.valueBegin));
    // As readableValue reads it, on the bytes: trimmed, unquoted, then cut.
    const char *p = bytes.constData() + base + k.valueBegin;
    qsizetype size = k.valueEnd - k.valueBegin;
    while (size > 0 && isBlankUnit(*p)) {
        ++p;
        --size;
    }
    while (size > 0 && isBlankUnit(p[size - 1]))
        --size;
    if (size >= 2 && (*p == '"' || *p == '\'') && p[size - 1] == *p) {
        ++p;
        size -= 2;
    }
    // No character takes more than four bytes: this many hold more characters than
    // are read. A cut never splits a UTF-8 sequence.
    constexpr qsizetype MaxBytes = 4 * (MaxValueLength + 1);
    if (size > MaxBytes) {
        size = MaxBytes;
        while (storage == Storage::Utf8 && size > 0 && (uchar(p[size]) & 0xC0) == 0x80)
            --size;
    }
    lastValue = decode(p, size);
    const QStringView value = limitValueLength(lastValue);
    return value.isEmpty() ? QStringView(u"", 0) : value; // empty, not missing
}

IniReader::IniReader() : d(std::make_unique<Data>()) {}
IniReader::~IniReader() = default;
IniReader::IniReader(IniReader &&) noexcept = default;
IniReader &IniReader::operator=(IniReader &&) noexcept = default;

IniReader IniReader::parse(const QByteArray &bytes)
{
    IniReader reader;
    const qsizetype size = bytes.size();
    if (size > MaxFileSize)
        return reader;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const bool utf16 =
        size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
    const bool utf8Mark = size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    if (utf16 || (utf8Mark && !isValidUtf8(b + 3, size - 3))) {
        // Invalid UTF-8 behind a mark decodes to replacement characters, which depend
        // on the bytes around them: decoded whole, as the document decodes it.
        IniDocument::Encoding encoding;
        bool bigEndian;
        reader.d->parseText(decodeText(bytes, encoding, bigEndian));
    } else if (utf8Mark) {
        reader.d->parseBytes(bytes, 3, Storage::Utf8);
    } else {
        reader.d->parseBytes(bytes, 0, isValidUtf8(b, size) ? Storage::Utf8 : Storage::Cp1252);
    }
    return reader;
}

std::optional<IniReader> IniReader::read(QFileDevice &file, bool *tooLarge)
{
    bool large = false;
    if (tooLarge)
        *tooLarge = false;
    // A file in UTF-16 is read straight into the text; another is kept as its bytes.
    const QByteArray head = file.peek(2);
    const bool utf16 = head.size() == 2 && ((head[0] == '\xFF' && head[1] == '\xFE') ||
                                            (head[0] == '\xFE' && head[1] == '\xFF'));
    if (!utf16) {
        QByteArray bytes;
        if (!readBounded(file, MaxFileSize, bytes, large)) {
            if (tooLarge)
                *tooLarge = large;
            return std::nullopt;
        }
        return parse(bytes);
    }
    const bool bigEndian = head[0] == '\xFE';
    if (file.skip(2) != 2)
        return std::nullopt;
    // As readBounded, into the text itself.
    constexpr qint64 MaxUnits = (MaxFileSize - 2) / 2;
    qint64 room = file.isSequential() ? 32 * 1024 : file.size() - file.pos();
    room = std::min((std::max<qint64>(room, 0) + 2) / 2, MaxUnits + 1);
    QString text(qsizetype(room), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled >= qint64(text.size()) * 2) {
            if (filled > MaxUnits * 2) {
                large = true;
                break;
            }
            text.resize(qsizetype(std::min(qint64(text.size()) * 2, MaxUnits + 1)));
        }
        char *buffer = reinterpret_cast<char *>(text.data());
        const qint64 got = file.read(buffer + filled, qint64(text.size()) * 2 - filled);
        if (got < 0 || file.error() != QFileDevice::NoError)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    if (large || filled > MaxUnits * 2) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    text.resize(qsizetype(filled / 2)); // an odd last byte holds no character
    if (bigEndian != (QSysInfo::ByteOrder == QSysInfo::BigEndian)) {
        for (QChar &c : text)
            c = QChar(char16_t(qbswap(quint16(c.unicode()))));
    }
    IniReader reader;
    reader.d->parseText(std::move(text));
    return reader;
}

qsizetype IniReader::sectionCount() const
{
    return qsizetype(d->sections.size());
}

const QString &IniReader::sectionName(qsizetype section) const
{
    return d->sections[size_t(section)].name;
}

QStringView IniReader::value(qsizetype section, QStringView key) const
{
    const ReaderSection &s = d->sections[size_t(section)];
    for (quint32 i = s.firstKey; i < s.firstKey + s.keyCount; ++i) {
        const ReaderKey &k = d->keys[i];
        if (d->keyMatches(k, key))
            return d->valueOf(k);
    }
    return {};
}

QString IniReader::readString(qsizetype section, QStringView key, const QString &defaultValue) const
{
    const QStringView found = value(section, key);
    return found.isNull() ? readDefault(defaultValue) : found.toString();
}

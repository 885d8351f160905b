// The ini document: a list file held in memory, parsed and serialised (declared in
// IniFile.h).
#include "platform/IniFile.h"

#include "platform/IniText.h"
#include "platform/Windows1252.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <limits>
#include <span>
#include <vector>

using namespace IniText;

namespace {

enum class Eol : quint8 { None, Cr, Lf, CrLf };
enum class Kind : quint8 { Other, Comment, Key };

QStringView eolText(Eol eol)
{
    switch (eol) {
    case Eol::None:
        break;
    case Eol::Cr:
        return u"\r";
    case Eol::Lf:
        return u"\n";
    case Eol::CrLf:
        return u"\r\n";
    }
    return {};
}

// One line of the file. A line read from the file is a range of the decoded text; a
// line written since refers to an entry of the added texts, which share the strings
// given to writeString where they can be stored as they are.
struct Line
{
    qsizetype offset = 0;  // into the decoded text, or index of the added text
    qsizetype length = 0;  // of a line read from the file
    quint32 keyOffset = 0; // the trimmed key name within the line (Kind::Key)
    quint32 keyLength = 0;
    Kind kind = Kind::Other;
    Eol eol = Eol::None;
    bool added = false;
};

struct AddedText
{
    QString head;  // a key line: everything before "=" (indentation and key); a header line: all
    QString value; // a key line: everything after "="
};

struct Section
{
    Line header;
    QString name; // as read back: trimmed and unescaped
    // The lines up to the next header: a range of Data::lines until a line has to be
    // inserted in the middle of it, then a vector of its own.
    qsizetype first = 0;
    qsizetype count = 0;
    std::vector<Line> own;
    bool detached = false;
    bool erased = false;    // gone, but for its comments
    bool duplicate = false; // an earlier section has the same name
};

} // namespace

struct IniDocument::Data
{
    QString source;                   // the decoded text the document was parsed from
    std::deque<AddedText> addedTexts; // a deque: growing never moves what it holds
    std::vector<Line> preamble;
    std::vector<Line> lines; // the lines of the sections, in file order
    std::vector<Section> sections;
    QHash<NameKey, qsizetype> index; // first section of each name
    qsizetype duplicates = 0;        // sections marked duplicate and not erased
    Encoding encoding = Encoding::Utf16LE;
    bool bigEndian = false;
    Eol newEol = Eol::CrLf;
    // The catalogue reads and writes the keys of one section in a row: the section last
    // found is tried before the index.
    mutable qsizetype lastFound = -1;

    std::span<const Line> body(const Section &s) const
    {
        if (s.detached)
            return s.own;
        return std::span<const Line>(lines).subspan(size_t(s.first), size_t(s.count));
    }
    Line &bodyLine(Section &s, qsizetype i)
    {
        return s.detached ? s.own[size_t(i)] : lines[size_t(s.first + i)];
    }

    QStringView storedKey(const Line &line) const
    {
        if (line.added)
            return QStringView(addedTexts[size_t(line.offset)].head)
                .sliced(line.keyOffset, line.keyLength);
        return QStringView(source).sliced(line.offset + line.keyOffset, line.keyLength);
    }
    // What stands after the "=" of a key line.
    QStringView storedValueOf(const Line &line) const
    {
        if (line.added)
            return addedTexts[size_t(line.offset)].value;
        const QStringView text = QStringView(source).sliced(line.offset, line.length);
        return text.sliced(text.indexOf(u'=', line.keyOffset + line.keyLength) + 1);
    }

    static bool keyMatches(QStringView stored, QStringView key)
    {
        if (isEscaped(stored))
            return namesEqual(unescape(stored), key);
        return namesEqual(stored, key);
    }

    qsizetype findKey(const Section &section, QStringView key) const
    {
        const std::span<const Line> lines = body(section);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::Key && keyMatches(storedKey(lines[i]), key))
                return qsizetype(i);
        }
        return -1;
    }

    qsizetype findSection(const QString &name) const
    {
        if (lastFound >= 0) {
            const Section &last = sections[size_t(lastFound)];
            if (!last.erased && last.name == name)
                return lastFound;
        }
        const auto it = index.constFind(NameKey{name});
        if (it == index.constEnd())
            return -1;
        lastFound = *it;
        return lastFound;
    }

    template <typename F> void forEachPiece(F &&piece) const;
    void addParsedLine(qsizetype offset, qsizetype length, Eol eol);
    bool canEncode(QStringView text) const;
    void ensureEncodable(QStringView text);
    Section &sectionForWrite(const QString &name);
    void insertLine(Section &section, qsizetype position, const Line &line);
    bool erase(const QString &name);
};

void IniDocument::Data::addParsedLine(qsizetype offset, qsizetype length, Eol eol)
{
    const QStringView line = QStringView(source).sliced(offset, length);
    Line entry;
    entry.offset = offset;
    entry.length = length;
    entry.eol = eol;

    qsizetype first = 0;
    while (first < length && isBlank(line[first]))
        ++first;
    if (first < length && line[first] == u'[') {
        const qsizetype close = line.lastIndexOf(u']');
        if (close > first) {
            Section &section = sections.emplace_back();
            section.header = entry;
            section.name = unescape(trimBlanks(line.sliced(first + 1, close - first - 1)));
            section.first = qsizetype(lines.size());
            const qsizetype before = index.size();
            qsizetype &slot = index[NameKey{section.name}];
            if (index.size() > before) {
                slot = qsizetype(sections.size()) - 1;
            } else {
                section.duplicate = true;
                ++duplicates;
            }
            return;
        }
    }
    if (first < length && line[first] == u';') {
        entry.kind = Kind::Comment;
    } else if (const qsizetype eq = line.indexOf(u'='); eq >= 0) {
        qsizetype end = eq;
        while (end > first && isBlank(line[end - 1]))
            --end;
        // A key beyond 4 G characters is no key anybody wrote: the line is kept, unread.
        if (end <= qsizetype(std::numeric_limits<quint32>::max())) {
            entry.kind = Kind::Key;
            entry.keyOffset = quint32(first);
            entry.keyLength = quint32(end - first);
        }
    }
    if (sections.empty()) {
        preamble.push_back(entry);
    } else {
        lines.push_back(entry);
        ++sections.back().count;
    }
}

bool IniDocument::Data::canEncode(QStringView text) const
{
    switch (encoding) {
    case Encoding::Utf16LE:
        return true;
    case Encoding::Utf8:
    case Encoding::Utf8WithBom:
        return !hasLoneSurrogate(text);
    case Encoding::Windows1252:
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return Windows1252::byteOf(c) >= 0; });
    }
    return true;
}

void IniDocument::Data::ensureEncodable(QStringView text)
{
    if (!canEncode(text)) {
        // Rather than lose characters, the file becomes what new files are.
        encoding = Encoding::Utf16LE;
        bigEndian = false;
    }
}

Section &IniDocument::Data::sectionForWrite(const QString &name)
{
    if (const qsizetype found = findSection(name); found >= 0)
        return sections[size_t(found)];
    QString header;
    header.reserve(name.size() + 2);
    header += u'[';
    if (sectionNeedsEscape(name))
        appendEscaped(header, name);
    else
        header += name;
    header += u']';
    Section &section = sections.emplace_back();
    section.header.offset = qsizetype(addedTexts.size());
    section.header.eol = newEol;
    section.header.added = true;
    addedTexts.push_back({std::move(header), QString()});
    section.name = name;
    section.first = qsizetype(lines.size());
    lastFound = qsizetype(sections.size()) - 1;
    index.insert(NameKey{name}, lastFound);
    return section;
}

void IniDocument::Data::insertLine(Section &section, qsizetype position, const Line &line)
{
    if (!section.detached) {
        if (position == section.count && section.first + section.count == qsizetype(lines.size())) {
            lines.push_back(line); // the section ends the file: no copy needed
            ++section.count;
            return;
        }
        const auto begin = lines.begin() + section.first;
        section.own.assign(begin, begin + section.count);
        section.detached = true;
    }
    section.own.insert(section.own.begin() + position, line);
}

bool IniDocument::Data::erase(const QString &name)
{
    const auto it = index.find(NameKey{name});
    if (it == index.end())
        return false;
    const qsizetype first = *it;
    index.erase(it);
    sections[size_t(first)].erased = true;
    if (duplicates > 0) {
        for (size_t i = size_t(first) + 1; i < sections.size(); ++i) {
            Section &s = sections[i];
            if (s.duplicate && !s.erased && namesEqual(s.name, name)) {
                s.erased = true;
                --duplicates;
            }
        }
    }
    return true;
}

// Every line in file order, each with its own line end; a line that had none (the last
// of a file without a final line end) gets one when more lines follow. The lines of an
// erased section are left out but for its comments.
template <typename F> void IniDocument::Data::forEachPiece(F &&piece) const
{
    bool pending = false;
    const auto put = [&](QStringView text) {
        if (!text.isEmpty())
            piece(text);
    };
    const auto emitLine = [&](const Line &line) {
        if (pending)
            put(eolText(newEol));
        if (!line.added) {
            put(QStringView(source).sliced(line.offset, line.length));
        } else {
            const AddedText &text = addedTexts[size_t(line.offset)];
            put(QStringView(text.head));
            if (line.kind == Kind::Key) {
                put(QStringView(u"="));
                put(QStringView(text.value));
            }
        }
        put(eolText(line.eol));
        pending = line.eol == Eol::None;
    };
    for (const Line &line : preamble)
        emitLine(line);
    for (const Section &section : sections) {
        if (!section.erased)
            emitLine(section.header);
        for (const Line &line : body(section)) {
            if (!section.erased || line.kind == Kind::Comment)
                emitLine(line);
        }
    }
}

IniDocument::IniDocument() : d(std::make_unique<Data>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(const IniDocument &other) : d(std::make_unique<Data>(*other.d)) {}
IniDocument &IniDocument::operator=(const IniDocument &other)
{
    if (this != &other)
        d = std::make_unique<Data>(*other.d);
    return *this;
}
// A moved-from document may only be destroyed or assigned to.
IniDocument::IniDocument(IniDocument &&) noexcept = default;
IniDocument &IniDocument::operator=(IniDocument &&) noexcept = default;

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    Data &d = *doc.d;
    d.source = decodeText(bytes, d.encoding, d.bigEndian);

    const QChar *text = d.source.constData();
    const qsizetype length = d.source.size();
    // Every section header holds a "[": enough room for the sections without a rehash.
    const qsizetype brackets = d.source.count(u'[');
    d.sections.reserve(size_t(brackets));
    d.index.reserve(brackets);
    const qsizetype lineFeeds = d.source.count(u'\n');
    d.lines.reserve(size_t((lineFeeds > 0 ? lineFeeds : d.source.count(u'\r')) + 1));
    bool eolSeen = false;
    qsizetype pos = 0;
    while (pos < length) {
        qsizetype end = pos;
        while (end < length && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Eol eol = Eol::None;
        qsizetype next = end;
        if (end < length) {
            if (text[end] == u'\n') {
                eol = Eol::Lf;
                next = end + 1;
            } else if (end + 1 < length && text[end + 1] == u'\n') {
                eol = Eol::CrLf;
                next = end + 2;
            } else {
                eol = Eol::Cr;
                next = end + 1;
            }
            if (!eolSeen) {
                d.newEol = eol; // new lines follow the file's own style
                eolSeen = true;
            }
        }
        d.addParsedLine(pos, end - pos, eol);
        pos = next;
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    if (d->encoding == Encoding::Utf16LE) {
        qsizetype units = 0;
        d->forEachPiece([&](QStringView piece) { units += piece.size(); });
        QByteArray bytes(2 + units * 2, Qt::Uninitialized);
        auto *dst = reinterpret_cast<uchar *>(bytes.data());
        const bool big = d->bigEndian;
        dst[0] = big ? 0xFE : 0xFF;
        dst[1] = big ? 0xFF : 0xFE;
        dst += 2;
        d->forEachPiece([&](QStringView piece) {
            if (big)
                qToBigEndian<char16_t>(piece.utf16(), piece.size(), dst);
            else
                qToLittleEndian<char16_t>(piece.utf16(), piece.size(), dst);
            dst += piece.size() * 2;
        });
        return bytes;
    }

    QString text;
    text.reserve(d->source.size() + 64);
    d->forEachPiece([&](QStringView piece) { text += piece; });
    switch (d->encoding) {
    case Encoding::Utf8WithBom:
        return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Windows1252: {
        // Every character has a byte: writes upgrade the encoding first.
        QByteArray bytes = Windows1252::encode(text);
        // Without the bytes that made the file invalid UTF-8 (in an erased section,
        // say), the rest could read back as UTF-8 and mean other characters: then the
        // file is written as UTF-8 with a byte-order mark, which reads back unchanged.
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
        const bool highBytes = std::any_of(b, b + bytes.size(), [](uchar c) { return c >= 0x80; });
        if (highBytes && isValidUtf8(b, bytes.size()))
            return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
        return bytes;
    }
    case Encoding::Utf16LE:
        break;
    }
    return {};
}

IniDocument::Encoding IniDocument::encoding() const
{
    return d->encoding;
}

bool IniDocument::isEmpty() const
{
    return d->index.isEmpty();
}

QString IniDocument::readString(const QString &section, const QString &key,
                                const QString &defaultValue)
{
    const qsizetype found = d->findSection(section);
    if (found < 0)
        return readDefault(defaultValue);
    const Section &s = d->sections[size_t(found)];
    const qsizetype at = d->findKey(s, key);
    if (at < 0)
        return readDefault(defaultValue);
    return readableValue(d->storedValueOf(d->body(s)[size_t(at)])).toString();
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    d->ensureEncodable(section);
    d->ensureEncodable(key);
    d->ensureEncodable(value);

    Section &s = d->sectionForWrite(section);
    const qsizetype existing = d->findKey(s, key);
    if (existing >= 0) {
        Line &target = d->bodyLine(s, existing);
        if (target.added) {
            d->addedTexts[size_t(target.offset)].value = storedValue(value);
            return;
        }
        // The key keeps its spelling and indentation.
        AddedText text;
        text.head = QStringView(d->source)
                        .sliced(target.offset, target.keyOffset + target.keyLength)
                        .toString();
        text.value = storedValue(value);
        target.offset = qsizetype(d->addedTexts.size());
        target.length = 0;
        target.added = true;
        d->addedTexts.push_back(std::move(text));
        return;
    }

    Line line;
    line.offset = qsizetype(d->addedTexts.size());
    line.kind = Kind::Key;
    line.eol = d->newEol;
    line.added = true;
    AddedText text;
    if (keyNeedsEscape(key)) {
        appendEscaped(text.head, key);
    } else {
        text.head = key; // shared, not copied
    }
    line.keyLength = quint32(text.head.size());
    text.value = storedValue(value);
    d->addedTexts.push_back(std::move(text));

    // A new key goes after the section's last key (or right after the header), ahead of
    // any comments and blank lines that separate it from the next section.
    const std::span<const Line> lines = d->body(s);
    qsizetype position = qsizetype(lines.size());
    while (position > 0 && lines[size_t(position - 1)].kind != Kind::Key)
        --position;
    d->insertLine(s, position, line);
}

QStringList IniDocument::readSections()
{
    QStringList names;
    names.reserve(d->index.size());
    for (const Section &section : d->sections) {
        if (!section.erased && !section.duplicate)
            names.append(section.name);
    }
    return names;
}

void IniDocument::eraseSection(const QString &section)
{
    d->erase(section);
}

bool IniDocument::removeSection(const QString &section)
{
    return d->erase(section);
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const qsizetype found = d->findSection(section);
    if (found < 0)
        return names;
    for (const Line &line : d->body(d->sections[size_t(found)])) {
        if (line.kind != Kind::Key)
            continue;
        const QStringView stored = d->storedKey(line);
        names.append(isEscaped(stored) ? unescape(stored) : stored.toString());
    }
    return names;
}

bool IniDocument::hasOtherText() const
{
    const auto isOther = [this](const Line &line) {
        if (line.kind == Kind::Key)
            return false;
        if (line.added)
            return false; // only keys and headers are ever added
        return !trimBlanks(QStringView(d->source).sliced(line.offset, line.length)).isEmpty();
    };
    if (std::any_of(d->preamble.begin(), d->preamble.end(), isOther))
        return true;
    for (const Section &section : d->sections) {
        if (section.duplicate && !section.erased)
            return true;
        for (const Line &line : d->body(section)) {
            if ((!section.erased || line.kind == Kind::Comment) && isOther(line))
                return true;
        }
    }
    return false;
}

void IniDocument::arrangeSections(const QStringList &order)
{
    QHash<NameKey, qsizetype> rank;
    rank.reserve(order.size());
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        rank[NameKey{order[i]}] = i; // a name's first place wins

    // The sections in blocks: each named section with what follows it.
    struct Block
    {
        qsizetype rank = -1;
        std::vector<Section> sections;
    };
    std::vector<Section> lead;
    std::vector<Block> blocks;
    QHash<NameKey, size_t> blockOf; // a named section's block, for its duplicates
    for (Section &section : d->sections) {
        if (!section.erased) {
            const NameKey key{section.name};
            if (!section.duplicate) {
                if (const auto it = rank.constFind(key); it != rank.constEnd()) {
                    blockOf.insert(key, blocks.size());
                    blocks.push_back({*it, {}});
                }
            } else if (const auto it = blockOf.constFind(key); it != blockOf.constEnd()) {
                // A later section of a named one stays after it.
                blocks[*it].sections.push_back(std::move(section));
                continue;
            }
        }
        (blocks.empty() ? lead : blocks.back().sections).push_back(std::move(section));
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block &a, const Block &b) { return a.rank < b.rank; });
    d->sections = std::move(lead);
    for (Block &block : blocks) {
        for (Section &section : block.sections)
            d->sections.push_back(std::move(section));
    }
    // The index names the first section of each name by its new place.
    d->index.clear();
    for (size_t i = 0; i < d->sections.size(); ++i) {
        const Section &section = d->sections[i];
        if (!section.erased && !section.duplicate)
            d->index.insert(NameKey{section.name}, qsizetype(i));
    }
    d->lastFound = -1;
}

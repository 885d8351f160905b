// The text rules of list files that the ini document, its writer and the catalogue's
// reader share: blanks and line ends, names the syntax cannot carry, case-insensitive
// names, values.
#include "platform/IniText.h"

#include "platform/KelvaroError.h"

#include <algorithm>
#include <cstring>

namespace IniText {

namespace {

constexpr QStringView EscapeMarker = u"%%";

} // namespace

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f';
}

// The default that a read returns when the section or the key is missing. The Windows
// private-profile read returns it without its trailing spaces (leading ones stay), and
// so do the readers here.
QString readDefault(const QString &defaultValue)
{
    qsizetype end = defaultValue.size();
    while (end > 0 && defaultValue.at(end - 1) == u' ')
        --end;
    return end == defaultValue.size() ? defaultValue : defaultValue.first(end);
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// The first CR or LF from p on, or end. Four characters are tested at a time for
// any below 14 (CR is 13, LF 10); only such groups are looked at one by one.
const char16_t *findLineBreak(const char16_t *p, const char16_t *end)
{
    constexpr quint64 ones = 0x0001000100010001u;
    constexpr quint64 highs = 0x8000800080008000u;
    for (;;) {
        while (end - p >= 4) {
            quint64 units;
            std::memcpy(&units, p, sizeof units);
            if (((units - ones * 14) & ~units & highs) != 0)
                break;
            p += 4;
        }
        const char16_t *const group = end - p < 4 ? end : p + 4;
        for (; p < group; ++p) {
            if (*p == u'\r' || *p == u'\n')
                return p;
        }
        if (p == end)
            return end;
    }
}

// --- Names the syntax cannot carry ----------------------------------------------

bool sectionNeedsEscape(QStringView name)
{
    if (name.isEmpty() || name.startsWith(EscapeMarker) || isBlank(name.front()) ||
        isBlank(name.back()))
        return true;
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c == u']' || isLineBreak(c); });
}

bool keyNeedsEscape(QStringView key)
{
    if (key.isEmpty() || key.startsWith(EscapeMarker) || isBlank(key.front()) ||
        isBlank(key.back()) || key.front() == u';' || key.front() == u'[')
        return true;
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c == u'=' || isLineBreak(c); });
}

void appendEscaped(QString &out, QStringView name)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    out += EscapeMarker;
    const qsizetype last = name.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = name[i];
        const bool escape = c == u'%' || c == u']' || c == u'=' || isLineBreak(c) ||
                            (isBlank(c) && (i == 0 || i == last));
        if (escape) {
            out += u'%';
            out += QChar(hex[(c.unicode() >> 4) & 0xF]);
            out += QChar(hex[c.unicode() & 0xF]);
        } else {
            out += c;
        }
    }
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

bool isEscaped(QStringView stored)
{
    return stored.startsWith(EscapeMarker);
}

QString unescape(QStringView stored)
{
    if (!isEscaped(stored))
        return stored.toString();
    QString out;
    out.reserve(stored.size() - 2);
    for (qsizetype i = 2; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size() && hexValue(stored[i + 1]) >= 0 &&
            hexValue(stored[i + 2]) >= 0) {
            out += QChar(char16_t(hexValue(stored[i + 1]) * 16 + hexValue(stored[i + 2])));
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

// --- Case-insensitive section index -------------------------------------------------

// Hashing a NameKey folds the case character by character, so a lookup needs no
// folded copy of the name.

// Names equal apart from case have the same length in UTF-16 units, as the comparison
// folds one character at a time. ASCII is compared here; from the first other
// difference on, Qt compares.
bool namesEqual(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x < 0x80 && y < 0x80) {
            if (fold(x) != fold(y))
                return false;
            continue;
        }
        if (i > 0 && a[i - 1].isHighSurrogate())
            --i; // compare the whole pair
        return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) == 0;
    }
    return true;
}

bool operator==(const NameKey &a, const NameKey &b) noexcept
{
    return namesEqual(a.name, b.name);
}

size_t qHash(const NameKey &key, size_t seed) noexcept
{
    size_t h = seed;
    const QString &s = key.name;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += 0x20;
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
                ++i;
            }
            c = QChar::toCaseFolded(c);
        }
        h ^= size_t(c) + 0x9e3779b9u + (h << 6) + (h >> 2);
    }
    return h;
}

// What the reader reads of a stored value (what stands after "="): trimmed, without
// matching quotes around it, at most MaxValueLength characters.
QStringView readableValue(QStringView stored)
{
    QStringView value = trimBlanks(stored);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return limitValueLength(value);
}

QStringView limitValueLength(QStringView value)
{
    if (value.size() <= MaxValueLength)
        return value;
    qsizetype keep = MaxValueLength;
    if (value[keep - 1].isHighSurrogate() && value[keep].isLowSurrogate())
        --keep;
    return value.first(keep);
}

// A value as it is written after "=": on one line, and in quotes when the reader
// would otherwise strip blanks or quotes from it. Mostly the caller's string itself.
QString storedValue(const QString &value)
{
    QString out = value; // shared until changed
    if (std::any_of(value.begin(), value.end(), isLineBreak)) {
        for (QChar &c : out) {
            if (isLineBreak(c))
                c = u' ';
        }
    }
    const QStringView text = out; // never detaches
    if (!text.isEmpty() &&
        (isBlank(text.front()) || isBlank(text.back()) ||
         (text.size() >= 2 && isQuote(text.front()) && text.front() == text.back())))
        out = u'"' + out + u'"';
    return out;
}

[[noreturn]] void raiseUnableToWrite(const QString &fileName)
{
    throw KelvaroError(QStringLiteral("Unable to write to %1").arg(fileName));
}

} // namespace IniText

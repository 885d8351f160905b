// The writer of new list files (declared in IniFile.h).
#include "platform/IniFile.h"

#include "platform/IniText.h"

#include <QHash>
#include <QtEndian>

#include <vector>

using namespace IniText;

struct IniWriter::Data
{
    QByteArray bytes;
    QHash<NameKey, qsizetype> sections; // every section written so far
    QString current;                    // the section being written
    std::vector<QString> currentKeys;   // its keys
    bool started = false;
    bool handedOver = false;

    // Appends one line, the pieces in UTF-16LE, followed by CR LF.
    void appendLine(std::initializer_list<QStringView> pieces)
    {
        qsizetype units = 2;
        for (QStringView piece : pieces)
            units += piece.size();
        const qsizetype at = bytes.size();
        bytes.resize(at + units * 2);
        char *out = bytes.data() + at;
        for (QStringView piece : pieces) {
            if (!piece.isEmpty())
                qToLittleEndian<char16_t>(piece.utf16(), piece.size(), out);
            out += piece.size() * 2;
        }
        qToLittleEndian<char16_t>(u"\r\n", 2, out);
    }
};

IniWriter::IniWriter(qsizetype sections) : d(std::make_unique<Data>())
{
    d->sections.reserve(sections);
    d->bytes = QByteArrayLiteral("\xFF\xFE");
}

IniWriter::~IniWriter() = default;

bool IniWriter::handedOver() const
{
    return d->handedOver;
}

bool IniWriter::isEmpty() const
{
    return !d->started;
}

const QByteArray &IniWriter::bytes() const
{
    return d->bytes;
}

QString IniWriter::readString(const QString &, const QString &, const QString &defaultValue)
{
    d->handedOver = true;
    return readDefault(defaultValue);
}

QStringList IniWriter::readSections()
{
    d->handedOver = true;
    return {};
}

void IniWriter::eraseSection(const QString &)
{
    d->handedOver = true;
}

// The lines are those IniDocument adds to a new document: the header "[name]" when a
// section starts, then "key=value" for each key, each with CR LF; names escaped and
// values stored as IniDocument stores them.
void IniWriter::writeString(const QString &section, const QString &key, const QString &value)
{
    Data &w = *d;
    if (w.handedOver)
        return;
    if (!w.started || !namesEqual(w.current, section)) {
        const qsizetype before = w.sections.size();
        w.sections.insert(NameKey{section}, 0);
        if (w.sections.size() == before) {
            w.handedOver = true; // a section of this name came earlier: the document merges
            return;
        }
        w.started = true;
        w.current = section;
        w.currentKeys.clear();
        if (sectionNeedsEscape(section)) {
            QString escaped;
            appendEscaped(escaped, section);
            w.appendLine({u"[", escaped, u"]"});
        } else {
            w.appendLine({u"[", section, u"]"});
        }
    } else {
        for (const QString &written : w.currentKeys) {
            if (namesEqual(written, key)) {
                w.handedOver = true; // a key written twice: the document replaces its value
                return;
            }
        }
    }
    w.currentKeys.push_back(key);
    QString escapedKey;
    if (keyNeedsEscape(key))
        appendEscaped(escapedKey, key);
    // Most values go as they are: on one line, no blanks or quotes to protect.
    const QStringView text = value;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const bool plain =
        text.isEmpty() ||
        (findLineBreak(units, units + text.size()) == units + text.size() &&
         !isBlank(text.front()) && !isBlank(text.back()) &&
         !(text.size() >= 2 && isQuote(text.front()) && text.front() == text.back()));
    const QString stored = plain ? QString() : storedValue(value);
    w.appendLine({escapedKey.isEmpty() ? QStringView(key) : QStringView(escapedKey), u"=",
                  plain ? text : QStringView(stored)});
}

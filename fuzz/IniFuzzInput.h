// What the list-file fuzzers share: a failed check, a value as it reads back, and the
// input read as a list file and a section, key and value to write.
#pragma once

#include "platform/IniFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

// A value as it reads back: line breaks became blanks, at most 2,047 characters.
inline QString readBack(QString value)
{
    for (QChar &c : value) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    if (value.size() > 2047) {
        qsizetype keep = 2047;
        if (value[keep - 1].isHighSurrogate() && value[keep].isLowSurrogate())
            --keep;
        value.truncate(keep);
    }
    return value;
}

// A text taken from the input, so that the fuzzer can steer names and values into
// any character, blanks, brackets and line breaks included.
inline QString textFrom(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return QString();
    const size_t length = std::min<size_t>(data[0] % 24, (size - 1) / 2);
    QString text;
    for (size_t i = 0; i < length; ++i)
        text += QChar(char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
    data += 1 + 2 * length;
    size -= 1 + 2 * length;
    return text;
}

// The first bytes choose a section, key and value to write; all bytes are the file,
// which the document reads.
struct IniFuzzInput
{
    IniFuzzInput(const uint8_t *data, size_t size)
        : bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
        section = textFrom(data, size);
        key = textFrom(data, size);
        value = textFrom(data, size);
        doc = IniDocument::parse(bytes);
        sections = doc.readSections();
        check(doc.isEmpty() == sections.isEmpty(), "isEmpty disagrees with readSections");
        for (qsizetype i = 0; i < sections.size() && i < 16; ++i) {
            for (const QString &name : {QStringLiteral("Type"), QStringLiteral("GameFile"), key})
                check(doc.readString(sections[i], name, QString()).size() <= 2047,
                      "value too long");
        }
    }

    QByteArray bytes;
    QString section;
    QString key;
    QString value;
    IniDocument doc;
    QStringList sections;
};

#pragma once

// The text rules that the ini document (IniFile.cpp) and the catalogue's reader
// (IniReader.cpp) share, so that both read a list file alike.

#include "platform/IniFile.h"

#include <QString>
#include <QStringView>

namespace IniText {

// Values are read up to this many characters.
inline constexpr qsizetype MaxValueLength = 2047;

bool isBlank(QChar c);
QStringView trimBlanks(QStringView s);
// The first CR or LF from p on, or end.
const char16_t *findLineBreak(const char16_t *p, const char16_t *end);

// A stored name in the escaped form ("%%" and %XX escapes).
bool isEscaped(QStringView stored);
QString unescape(QStringView stored);
// Equal apart from case, as section and key names are compared.
bool namesEqual(QStringView a, QStringView b) noexcept;

// A section name as a hash key: equal when equal apart from case.
struct NameKey
{
    QString name;
};
bool operator==(const NameKey &a, const NameKey &b) noexcept;
size_t qHash(const NameKey &key, size_t seed) noexcept;

// The default a read returns for a missing section or key: without its trailing
// spaces, as the Windows call returns it.
QString readDefault(const QString &defaultValue);
// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const uchar *p, qsizetype size);
// The text of a file's bytes and the encoding it was read in (see IniDocument).
QString decodeText(const QByteArray &bytes, IniDocument::Encoding &encoding, bool &bigEndian);
// What the reader reads of a stored value (what stands after "="): trimmed, without
// matching quotes around it, at most MaxValueLength characters.
QStringView readableValue(QStringView stored);
// `value` cut to MaxValueLength characters, never splitting a surrogate pair.
QStringView limitValueLength(QStringView value);

} // namespace IniText

#pragma once

// The text rules that the ini document (IniDocument.cpp), its writer (IniWriter.cpp)
// and the catalogue's reader (IniReader.cpp) share, so that all of them read and
// write a list file alike. Implemented in IniText.cpp and IniEncodings.cpp.

#include "platform/IniFile.h"

#include <QString>
#include <QStringView>

namespace IniText {

// Values are read up to this many characters.
inline constexpr qsizetype MaxValueLength = 2047;

bool isBlank(QChar c);
bool isLineBreak(QChar c);
bool isQuote(QChar c);
QStringView trimBlanks(QStringView s);
// The first CR or LF from p on, or end.
const char16_t *findLineBreak(const char16_t *p, const char16_t *end);

// Names the syntax cannot carry (see IniDocument): whether a name has to be stored
// in the escaped form, and that form appended to `out`.
bool sectionNeedsEscape(QStringView name);
bool keyNeedsEscape(QStringView key);
void appendEscaped(QString &out, QStringView name);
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
// A high surrogate without its low one, or a low one without its high one.
bool hasLoneSurrogate(QStringView s);
// The text of a file's bytes and the encoding it was read in (see IniDocument).
QString decodeText(const QByteArray &bytes, IniDocument::Encoding &encoding, bool &bigEndian);
// What the reader reads of a stored value (what stands after "="): trimmed, without
// matching quotes around it, at most MaxValueLength characters.
QStringView readableValue(QStringView stored);
// `value` cut to MaxValueLength characters, never splitting a surrogate pair.
QStringView limitValueLength(QStringView value);
// A value as it is written after "=": on one line, and in quotes when the reader
// would otherwise strip blanks or quotes from it. Mostly the caller's string itself.
QString storedValue(const QString &value);

// Raises KelvaroError("Unable to write to <fileName>").
[[noreturn]] void raiseUnableToWrite(const QString &fileName);

} // namespace IniText

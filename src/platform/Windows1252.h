#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Windows-1252 code page ("ANSI" on Western Windows systems), used for 8-bit list
// files and for the 8-bit strings inside Windows shortcuts.
namespace Windows1252 {

// Every byte has a character: the five bytes the code page leaves undefined map to
// the C1 controls of the same number, as Windows maps them, so that every byte reads
// and writes back.
QString decode(QByteArrayView bytes);

// The byte of a character, or -1 when the code page has none for it.
int byteOf(QChar c);

// The bytes of a text; a character without a byte becomes '?'.
QByteArray encode(QStringView text);

} // namespace Windows1252

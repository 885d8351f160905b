#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The text forms of the stored settings. Every setting is kept as text; these pure
// functions turn the texts into values and back.

// True when the texts are equal once the letters A to Z are taken as a to z; no other
// character matches a letter (a Kelvin sign is no "k").
bool SameAsciiText(QStringView a, QStringView b);

// ---- Integer ----

// Reads a 32-bit integer: leading blanks, then at most one sign ("+" or "-"), then
// either decimal digits that fit in 32 signed bits, or a "$", "x", "X", "0x" or "0X"
// prefix followed by one to eight hexadecimal digits (any case), which give the 32
// bits as they stand ("$FFFFFFFF" is -1). Anything else (an empty text, blanks
// only, blanks after the number, any other character) is no integer.
std::optional<qint32> ParseIntegerText(QStringView text);
// Decimal, with a leading "-" when negative; no blanks, no leading zeros.
QString FormatIntegerText(qint32 value);

// ---- Colour ----

// A 32-bit colour value as stored. The high byte tells the kind: 0x00 an RGB colour
// (red in the lowest byte, then green, then blue), 0xFF a system colour whose low
// byte is its index; 0x1FFFFFFF is "no colour" and 0x20000000 "the control's
// default colour".
using TColor = qint32;

namespace TColors {
inline constexpr TColor None = 0x1FFFFFFF;
inline constexpr TColor Default = 0x20000000;
inline constexpr TColor SystemFlag = qint32(0xFF000000);
inline constexpr TColor system(int index)
{
    return SystemFlag | index;
}
inline constexpr TColor rgb(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}
} // namespace TColors

// The name of the colour when it has one (for instance "clWindow", "clWhite"), else
// an empty text.
QString ColorName(TColor color);
// The colour of a name, compared without regard to case.
std::optional<TColor> ColorFromName(QStringView name);
// Reads a colour: one of the names, else an integer text ("$00C08040", "12615744").
std::optional<TColor> ParseColorText(QStringView text);
// The colour's name when it has one, else "$" and eight upper-case hexadecimal digits.
QString FormatColorText(TColor color);

// The number of named colours (twenty RGB colours, thirty system colours and the two
// special values).
inline constexpr int ColorNameCount = 52;
// The name at a position of the table, for tests and lists.
QString ColorNameAt(int position);

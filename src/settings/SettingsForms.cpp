#include "settings/SettingsForms.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct NamedColor
{
    QStringView name;
    TColor value;
};

using namespace TColors;

// No value has two names, so a colour written by name reads back as itself.
constexpr std::array<NamedColor, ColorNameCount> NamedColors{{
    {u"clBlack", rgb(0, 0, 0)},
    {u"clMaroon", rgb(128, 0, 0)},
    {u"clGreen", rgb(0, 128, 0)},
    {u"clOlive", rgb(128, 128, 0)},
    {u"clNavy", rgb(0, 0, 128)},
    {u"clPurple", rgb(128, 0, 128)},
    {u"clTeal", rgb(0, 128, 128)},
    {u"clGray", rgb(128, 128, 128)},
    {u"clSilver", rgb(192, 192, 192)},
    {u"clRed", rgb(255, 0, 0)},
    {u"clLime", rgb(0, 255, 0)},
    {u"clYellow", rgb(255, 255, 0)},
    {u"clBlue", rgb(0, 0, 255)},
    {u"clFuchsia", rgb(255, 0, 255)},
    {u"clAqua", rgb(0, 255, 255)},
    {u"clWhite", rgb(255, 255, 255)},
    {u"clMoneyGreen", rgb(192, 220, 192)},
    {u"clSkyBlue", rgb(166, 202, 240)},
    {u"clCream", rgb(255, 251, 240)},
    {u"clMedGray", rgb(160, 160, 164)},
    {u"clScrollBar", system(0)},
    {u"clBackground", system(1)},
    {u"clActiveCaption", system(2)},
    {u"clInactiveCaption", system(3)},
    {u"clMenu", system(4)},
    {u"clWindow", system(5)},
    {u"clWindowFrame", system(6)},
    {u"clMenuText", system(7)},
    {u"clWindowText", system(8)},
    {u"clCaptionText", system(9)},
    {u"clActiveBorder", system(10)},
    {u"clInactiveBorder", system(11)},
    {u"clAppWorkSpace", system(12)},
    {u"clHighlight", system(13)},
    {u"clHighlightText", system(14)},
    {u"clBtnFace", system(15)},
    {u"clBtnShadow", system(16)},
    {u"clGrayText", system(17)},
    {u"clBtnText", system(18)},
    {u"clInactiveCaptionText", system(19)},
    {u"clBtnHighlight", system(20)},
    {u"cl3DDkShadow", system(21)},
    {u"cl3DLight", system(22)},
    {u"clInfoText", system(23)},
    {u"clInfoBk", system(24)},
    {u"clHotLight", system(26)},
    {u"clGradientActiveCaption", system(27)},
    {u"clGradientInactiveCaption", system(28)},
    {u"clMenuHighlight", system(29)},
    {u"clMenuBar", system(30)},
    {u"clNone", None},
    {u"clDefault", Default},
}};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool SameAsciiText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

std::optional<qint32> ParseIntegerText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    const qsizetype digits = n - i;
    if (digits == 0)
        return std::nullopt;

    if (hex) {
        if (digits > 8)
            return std::nullopt;
        quint32 value = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            value = value << 4 | quint32(d);
        }
        // The digits give the 32 bits; a sign negates them in 32-bit arithmetic.
        if (negative)
            value = 0u - value;
        return qint32(value);
    }

    // Decimal: the magnitude may reach 2^31 only for a negative number.
    const quint64 limit = negative ? 2147483648ull : 2147483647ull;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
}

QString FormatIntegerText(qint32 value)
{
    return QString::number(value);
}

QString ColorName(TColor color)
{
    for (const NamedColor &named : NamedColors)
        if (named.value == color)
            return named.name.toString();
    return {};
}

std::optional<TColor> ColorFromName(QStringView name)
{
    for (const NamedColor &named : NamedColors)
        if (SameAsciiText(named.name, name))
            return named.value;
    return std::nullopt;
}

std::optional<TColor> ParseColorText(QStringView text)
{
    if (const std::optional<TColor> named = ColorFromName(text))
        return named;
    return ParseIntegerText(text);
}

QString FormatColorText(TColor color)
{
    const QString name = ColorName(color);
    if (!name.isEmpty())
        return name;
    return u"$"_s + u"%1"_s.arg(quint32(color), 8, 16, QChar(u'0')).toUpper();
}

QString ColorNameAt(int position)
{
    return NamedColors.at(size_t(position)).name.toString();
}

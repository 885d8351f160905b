// The encodings of list files: how their bytes are told apart and decoded.
#include "platform/IniText.h"

#include "platform/Windows1252.h"

#include <QStringDecoder>
#include <QtEndian>

namespace IniText {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const uchar *p, qsizetype size)
{
    qsizetype i = 0;
    while (i < size) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t min;
        char32_t c;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            c = b & 0x07;
        } else {
            return false;
        }
        if (size - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool hasLoneSurrogate(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 < s.size() && s[i + 1].isLowSurrogate())
                ++i;
            else
                return true;
        } else if (s[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// The text of a file's bytes and the encoding it was read in (see IniDocument).
QString decodeText(const QByteArray &bytes, IniDocument::Encoding &encoding, bool &bigEndian)
{
    using Encoding = IniDocument::Encoding;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    bigEndian = false;
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        encoding = Encoding::Utf16LE;
        bigEndian = b[0] == 0xFE;
        const qsizetype units = (size - 2) / 2; // an odd last byte holds no character
        QString text(units, Qt::Uninitialized);
        auto *dst = reinterpret_cast<char16_t *>(text.data());
        if (units > 0 && bigEndian)
            qFromBigEndian<char16_t>(b + 2, units, dst);
        else if (units > 0)
            qFromLittleEndian<char16_t>(b + 2, units, dst);
        return text;
    }
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding = Encoding::Utf8WithBom;
        // A second mark is text, kept like any other character.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(bytes).sliced(3));
    }
    if (size == 0) {
        encoding = Encoding::Utf16LE; // an empty file is written like a new one
        return QString();
    }
    if (isValidUtf8(b, size)) {
        encoding = Encoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = Encoding::Windows1252;
    return Windows1252::decode(bytes);
}

} // namespace IniText

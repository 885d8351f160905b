#include "platform/PngCheck.h"

#include <array>

namespace PngCheck {

namespace {

// libpng's defaults: the largest chunk it reads, the widest and tallest image.
constexpr quint32 MaxChunkLength = 8000000;
constexpr quint32 MaxSide = 1000000;

constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> CrcTable = makeCrcTable();

quint32 crc32(const uchar *p, qsizetype size)
{
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = CrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

quint32 bigEndian32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool isLetter(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool validHeader(const uchar *d)
{
    const quint32 width = bigEndian32(d);
    const quint32 height = bigEndian32(d + 4);
    const int depth = d[8];
    const int colorType = d[9];
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return false;
    bool depthFits = false;
    switch (colorType) {
    case 0: // grey
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3: // palette
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        return false;
    }
    // Compression and filter method 0 only; interlacing none or Adam7.
    return depthFits && d[10] == 0 && d[11] == 0 && d[12] <= 1;
}

} // namespace

bool isIntact(QByteArrayView data)
{
    static constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
    if (!data.startsWith(QByteArrayView(Signature, 8)))
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    bool header = false;
    bool palette = false;
    bool paletteImage = false;
    bool inImageData = false;
    bool imageDataEnded = false;
    qsizetype pos = 8;
    for (;;) {
        // Length, type, data, checksum.
        if (data.size() - pos < 12)
            return false;
        const uchar *const chunk = bytes + pos;
        const quint32 length = bigEndian32(chunk);
        if (length > MaxChunkLength || qsizetype(length) > data.size() - pos - 12)
            return false;
        const uchar *const type = chunk + 4;
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
            return false;
        const QByteArrayView name(reinterpret_cast<const char *>(type), 4);
        const bool critical = type[0] < 'a';
        // Damaged ancillary chunks only make libpng warn and skip them.
        if (critical && crc32(type, 4 + qsizetype(length)) != bigEndian32(type + 4 + length))
            return false;
        const bool imageData = name == "IDAT";
        if (inImageData && !imageData)
            imageDataEnded = true;
        if (!header && name != "IHDR")
            return false;

        if (name == "IHDR") {
            if (header || length != 13 || !validHeader(type + 4))
                return false;
            header = true;
            paletteImage = type[4 + 9] == 3;
        } else if (name == "PLTE") {
            if (palette || inImageData || length < 3 || length > 3 * 256 || length % 3 != 0)
                return false;
            palette = true;
        } else if (imageData) {
            if (imageDataEnded || (paletteImage && !palette))
                return false;
            inImageData = true;
        } else if (name == "IEND") {
            return inImageData;
        } else if (critical) {
            return false; // a chunk libpng does not know but would need to
        }
        pos += 12 + qsizetype(length);
    }
}

} // namespace PngCheck

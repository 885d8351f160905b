#include "support/TextContrast.h"

#include <cmath>
#include <utility>

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    double lighter = luminance(a);
    double darker = luminance(b);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

TextContrast MeasureTextContrast(const QImage &withText, const QImage &withBlanks)
{
    TextContrast result;
    if (withText.size() != withBlanks.size()) {
        result.glyphPixels = -1;
        return result;
    }
    const QImage text = withText.convertToFormat(QImage::Format_RGB32);
    const QImage blank = withBlanks.convertToFormat(QImage::Format_RGB32);

    // The glyphs' own colour: where a glyph covers its pixel whole, the pixel differs
    // most from the background under it. Antialiased edges only lie between the two.
    double strongest = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            if (text.pixel(x, y) == blank.pixel(x, y))
                continue;
            ++result.glyphPixels;
            const double ratio = ContrastRatio(text.pixelColor(x, y), blank.pixelColor(x, y));
            if (ratio > strongest) {
                strongest = ratio;
                result.text = text.pixelColor(x, y);
            }
        }
    }
    if (result.glyphPixels == 0)
        return result;

    // Against every background the glyphs stand on (a gradient, a texture), the worst.
    result.ratio = 21;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            if (text.pixel(x, y) == blank.pixel(x, y))
                continue;
            const double ratio = ContrastRatio(result.text, blank.pixelColor(x, y));
            if (ratio < result.ratio) {
                result.ratio = ratio;
                result.background = blank.pixelColor(x, y);
            }
        }
    }
    return result;
}

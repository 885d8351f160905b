#include "support/TextContrast.h"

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

OutlineContrast MeasureOutlineContrast(const QImage &withControl, const QImage &behind)
{
    OutlineContrast result;
    if (withControl.size() != behind.size()) {
        result.controlPixels = -1;
        return result;
    }
    const QImage shown = withControl.convertToFormat(QImage::Format_RGB32);
    const QImage back = behind.convertToFormat(QImage::Format_RGB32);
    const auto differs = [&](int x, int y) { return shown.pixel(x, y) != back.pixel(x, y); };
    QRect bounds;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (differs(x, y)) {
                ++result.controlPixels;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    if (result.controlPixels == 0)
        return result;

    // One side: the lines across its middle half (columns for top and bottom), each
    // walked inwards from the side through the near half of the control; the first two
    // differing pixels of a line are the outline there. A side without any is open.
    struct Side
    {
        double ratio = 1;
        QColor outline, background;
    };
    const auto side = [&](bool columns, bool fromEnd) {
        Side best;
        const int first = columns ? bounds.left() : bounds.top();
        const int extent = columns ? bounds.width() : bounds.height();
        const int start = columns ? bounds.top() : bounds.left();
        const int length = columns ? bounds.height() : bounds.width();
        for (int line = first + extent / 4; line < first + extent - extent / 4; ++line) {
            int taken = 0;
            for (int step = 0; step < (length + 1) / 2 && taken < 2; ++step) {
                const int along = fromEnd ? start + length - 1 - step : start + step;
                const int x = columns ? line : along;
                const int y = columns ? along : line;
                if (!differs(x, y)) {
                    if (taken > 0)
                        break;
                    continue;
                }
                ++taken;
                const double ratio = ContrastRatio(shown.pixelColor(x, y), back.pixelColor(x, y));
                if (ratio > best.ratio)
                    best = {ratio, shown.pixelColor(x, y), back.pixelColor(x, y)};
            }
        }
        return best;
    };
    result.ratio = 22;
    for (const Side &s :
         {side(true, false), side(true, true), side(false, false), side(false, true)}) {
        if (s.ratio < result.ratio) {
            result.ratio = s.ratio;
            result.outline = s.outline;
            result.background = s.background;
        }
    }
    return result;
}

#pragma once

#include <QColor>
#include <QImage>

// Contrast of text as drawn, found by comparing two pictures of the same widget: one
// showing a text, one showing blanks of the same width in its place (the widget's
// font is monospaced, so nothing else moves). The pixels that differ are the
// glyphs; the blank picture gives the background under each of them.

// The contrast ratio of two colours as WCAG 2 defines it: 1 (equal) to 21 (black on
// white), from their relative luminance.
double ContrastRatio(const QColor &a, const QColor &b);

struct TextContrast
{
    int glyphPixels = 0; // pixels that differ between the pictures
    QColor text;         // the glyphs' colour: their pixel that stands out most
    QColor background;   // the background under the glyphs that is closest to it
    double ratio = 0;    // the contrast of those two: the worst the text has anywhere
};

// The pictures must have the same size; otherwise glyphPixels is -1.
TextContrast MeasureTextContrast(const QImage &withText, const QImage &withBlanks);

#pragma once

#include <QColor>
#include <QImage>

#include "widgets/ColorContrast.h" // ContrastRatio

// Contrast of text as drawn, found by comparing two pictures of the same widget: one
// showing a text, one showing blanks of the same width in its place (the widget's
// font is monospaced, so nothing else moves). The pixels that differ are the
// glyphs; the blank picture gives the background under each of them.

struct TextContrast
{
    int glyphPixels = 0; // pixels that differ between the pictures
    QColor text;         // the glyphs' colour: their pixel that stands out most
    QColor background;   // the background under the glyphs that is closest to it
    double ratio = 0;    // the contrast of those two: the worst the text has anywhere
};

// The pictures must have the same size; otherwise glyphPixels is -1.
TextContrast MeasureTextContrast(const QImage &withText, const QImage &withBlanks);

// Contrast of a control's outline against what is behind it, from two pictures of the
// same place: one with the control, one of what lies behind it (its parent drawn
// without children). The pixels that differ are the control's. Across the middle half
// of each of its four sides, the outermost two differing pixels of each row or column
// are the outline there; the one that stands out most from the background under it
// gives that side's contrast (an antialiased edge only lies between outline and
// background), and a side with none is open (1:1). The worst side is the outline's:
// a box outlined on three sides only does not pass.
struct OutlineContrast
{
    int controlPixels = 0; // pixels that differ; -1 when the sizes differ
    double ratio = 0;      // the worst side's contrast
    QColor outline;        // that side's outline colour
    QColor background;     // and the background under it
};

OutlineContrast MeasureOutlineContrast(const QImage &withControl, const QImage &behind);

#pragma once

#include <QColor>

// The contrast ratio of two colours as WCAG 2 defines it: 1 (equal) to 21 (black on
// white), from their relative luminance.
double ContrastRatio(const QColor &a, const QColor &b);

// The colour between `background` and `foreground` nearest the background that stands
// out from it by at least `ratio`; the foreground itself when nothing nearer does.
QColor ContrastingBlend(const QColor &background, const QColor &foreground, double ratio);

#pragma once

#include <QColor>

class QPalette;

// The colours of a control that shows text on a list's background (the game list, the
// status box, the parameters field, the Add Entry window's fields): base and text as
// given, an invalid colour leaving the control's own; and the placeholder text of an
// empty field ("Enter Parameters") between the two, so that it reads as a hint on a
// dark background as well as on a light one.
void SetListPalette(QPalette &palette, const QColor &base, const QColor &text);

// The opaque colour `share` of the way from `from` to `to` (0 gives `from`, 1 `to`).
QColor BlendColors(const QColor &from, const QColor &to, qreal share);

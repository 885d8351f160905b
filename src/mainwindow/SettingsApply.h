#pragma once

#include "settings/SettingsForms.h"

#include <QList>
#include <QRect>

class QWidget;

// The parts of applying the settings to the main window that stand on their own.

// Background and text colour of a control that shows text (its base and text roles,
// and the placeholder text between them), resolved against the application's palette
// for that kind of control: system colours follow the desktop's theme; clNone and
// clDefault leave the control's own.
void ApplyListColors(QWidget &control, TColor background, TColor text);

// A window's rectangle as it is placed: unchanged when any of it lies on one of the
// screens (their available areas); otherwise moved, at its size, into the screen
// nearest to it, so that a window saved on a screen that is gone comes back in reach.
QRect FitOntoScreens(const QRect &rect, const QList<QRect> &screens);

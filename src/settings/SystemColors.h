#pragma once

#include "settings/SettingsForms.h"

#include <QColor>
#include <QPalette>

#include <optional>

// The colour that a stored colour stands for on the running desktop:
// - an RGB colour (high byte 0) as it is; other high bytes that name no special
//   value are taken by their three low bytes too;
// - a system colour (high byte 0xFF) as the palette's colour of the matching role,
//   so that "clWindow" follows the user's theme: clWindow is the base of text
//   views, clWindowText their text, clBtnFace the buttons' face, and so on;
// - nullopt for clNone, clDefault and the system colour indexes that have no
//   counterpart: the control keeps its own colour.
std::optional<QColor> ResolveColor(TColor color, const QPalette &palette);

// The palette group and role that stand for a system colour index; false when there
// is none.
bool SystemColorRole(int index, QPalette::ColorGroup &group, QPalette::ColorRole &role);

#pragma once

#include <QRect>
#include <QSize>

// Where the controls of the Edit Gamelists dialog stand for a given client area. The
// panel sits below the menu bar; everything else is placed inside the panel, anchored
// to its right and bottom edges so that the tree takes whatever the window gains.
struct EditFormGeometry
{
    QRect menuBar;
    QRect panel;
    // In panel coordinates:
    QRect tree;
    QRect moveUp;
    QRect moveDown;
    QRect properties;
    QRect guessName;
    QRect defaultIcon;
    QRect ok;
    QRect cancel;
    QRect apply;
};

// With W and H the panel's width and height (client width - 2, client height - 25):
// tree W - 455 by H - 16; "Move Item Up" and "Move Item Down" left W - 438, tops
// H - 41 and H - 25; "Properties" left W - 432; "Guess Name" left W - 432, "Default
// Icon to exe" left W - 326; "OK", "Cancel", "Apply" left W - 288, W - 192, W - 96,
// top H - 33. Sizes and tops that do not follow the window are the constants below;
// the group box is `propertiesHeight` high and the check boxes stand below it.
EditFormGeometry EditFormLayout(QSize client, int propertiesHeight);

namespace EditFormMetrics {
inline constexpr QSize InitialClient{890, 434};
inline constexpr int MenuBarHeight = 24;
inline constexpr int Margin = 8; // around the tree and above the group box
inline constexpr int PropertiesWidth = 424;
inline constexpr int CheckBoxHeight = 20;
inline constexpr int MoveButtonSize[2] = {140, 16};
inline constexpr int ButtonSize[2] = {90, 25};
} // namespace EditFormMetrics

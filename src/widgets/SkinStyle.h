#pragma once

#include <QProxyStyle>

// The style the skins draw with: Qt's Fusion, except for the indicators of check boxes
// and radio buttons. Fusion outlines them in a shade of the window colour, which
// stands out from it by 2:1 on light windows and hardly at all on dark ones; here the
// outline is a blend of the background and the text colour behind the control that
// stands out from the background by at least OutlineContrast, so that an unticked
// control is seen under every skin.
class SkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // A little above the 3:1 that controls need, so that rounding keeps them above. A
    // circle's edge is antialiased, no pixel of it wholly in the outline's colour: its
    // colour stands out more, so that the edge as drawn still does.
    static constexpr double OutlineContrast = 3.3;
    static constexpr double RoundOutlineContrast = 4.5;

    SkinStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

#include "settings/SystemColors.h"

#include <array>

namespace {

struct SystemRole
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup Active = QPalette::Active;
constexpr QPalette::ColorGroup Inactive = QPalette::Inactive;
constexpr QPalette::ColorGroup Disabled = QPalette::Disabled;

// The Windows system colours by index and the palette roles that play their part on
// other desktops. Captions are drawn like selections; the 3D shades follow the
// palette's shades from Light to Shadow.
constexpr std::array<SystemRole, 30> Roles{{
    {0, Active, QPalette::Button},             // clScrollBar
    {1, Active, QPalette::Dark},               // clBackground (the desktop)
    {2, Active, QPalette::Highlight},          // clActiveCaption
    {3, Inactive, QPalette::Highlight},        // clInactiveCaption
    {4, Active, QPalette::Window},             // clMenu
    {5, Active, QPalette::Base},               // clWindow
    {6, Active, QPalette::Shadow},             // clWindowFrame
    {7, Active, QPalette::WindowText},         // clMenuText
    {8, Active, QPalette::Text},               // clWindowText
    {9, Active, QPalette::HighlightedText},    // clCaptionText
    {10, Active, QPalette::Button},            // clActiveBorder
    {11, Inactive, QPalette::Button},          // clInactiveBorder
    {12, Active, QPalette::Mid},               // clAppWorkSpace
    {13, Active, QPalette::Highlight},         // clHighlight
    {14, Active, QPalette::HighlightedText},   // clHighlightText
    {15, Active, QPalette::Button},            // clBtnFace
    {16, Active, QPalette::Dark},              // clBtnShadow
    {17, Disabled, QPalette::Text},            // clGrayText
    {18, Active, QPalette::ButtonText},        // clBtnText
    {19, Inactive, QPalette::HighlightedText}, // clInactiveCaptionText
    {20, Active, QPalette::Light},             // clBtnHighlight
    {21, Active, QPalette::Shadow},            // cl3DDkShadow
    {22, Active, QPalette::Midlight},          // cl3DLight
    {23, Active, QPalette::ToolTipText},       // clInfoText
    {24, Active, QPalette::ToolTipBase},       // clInfoBk
    {26, Active, QPalette::Link},              // clHotLight
    {27, Active, QPalette::Highlight},         // clGradientActiveCaption
    {28, Inactive, QPalette::Highlight},       // clGradientInactiveCaption
    {29, Active, QPalette::Highlight},         // clMenuHighlight
    {30, Active, QPalette::Window},            // clMenuBar
}};

} // namespace

bool SystemColorRole(int index, QPalette::ColorGroup &group, QPalette::ColorRole &role)
{
    for (const SystemRole &entry : Roles) {
        if (entry.index == index) {
            group = entry.group;
            role = entry.role;
            return true;
        }
    }
    return false;
}

std::optional<QColor> ResolveColor(TColor color, const QPalette &palette)
{
    if (color == TColors::None || color == TColors::Default)
        return std::nullopt;
    const quint32 bits = quint32(color);
    if ((bits >> 24) == 0xFF) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        if (!SystemColorRole(int(bits & 0xFF), group, role))
            return std::nullopt;
        return palette.color(group, role);
    }
    return QColor(int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF));
}

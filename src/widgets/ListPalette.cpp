#include "widgets/ListPalette.h"

#include <QPalette>

#include <algorithm>

namespace {

// Halfway: the look of the theme's own placeholder (the text at half opacity) on the
// theme's own colours.
constexpr qreal PlaceholderShare = 0.5;

} // namespace

QColor BlendColors(const QColor &from, const QColor &to, qreal share)
{
    share = std::clamp(share, 0.0, 1.0);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [share](float x, float y) { return x + (y - x) * float(share); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()));
}

void SetListPalette(QPalette &palette, const QColor &base, const QColor &text)
{
    if (base.isValid())
        palette.setColor(QPalette::Base, base);
    if (text.isValid())
        palette.setColor(QPalette::Text, text);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText,
                         BlendColors(palette.color(group, QPalette::Text),
                                     palette.color(group, QPalette::Base), PlaceholderShare));
}

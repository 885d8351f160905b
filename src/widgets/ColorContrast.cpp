#include "widgets/ColorContrast.h"

#include <cmath>
#include <utility>

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

QColor blend(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    double lighter = luminance(a);
    double darker = luminance(b);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

QColor ContrastingBlend(const QColor &background, const QColor &foreground, double ratio)
{
    constexpr int Steps = 40;
    for (int step = 1; step < Steps; ++step) {
        const QColor candidate = blend(background, foreground, double(step) / Steps);
        if (ContrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    return foreground.toRgb();
}

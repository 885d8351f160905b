#include "widgets/SkinStyle.h"

#include "widgets/ColorContrast.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// The colours behind and in front of the widget: its parent's window for a control
// on a dialog, the base of the list for the ticks inside an item view.
struct Surround
{
    QColor background;
    QColor foreground;
};

Surround surroundOf(const QStyleOption &option, const QWidget *widget)
{
    const QPalette::ColorRole back = widget ? widget->backgroundRole() : QPalette::Window;
    const QPalette::ColorRole front = widget ? widget->foregroundRole() : QPalette::WindowText;
    return {option.palette.color(back), option.palette.color(front)};
}

QColor mixed(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// The square or circle of the indicator, centred in the option's rectangle, on whole
// pixels so that a one-pixel outline covers its pixels whole.
QRectF indicatorBox(const QRect &rect)
{
    const int side = std::min(rect.width(), rect.height());
    QRect box(0, 0, side, side);
    box.moveCenter(rect.center());
    return QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
}

void drawIndicator(const QStyleOption &option, QPainter &painter, const QWidget *widget, bool round)
{
    const Surround surround = surroundOf(option, widget);
    const bool enabled = option.state & QStyle::State_Enabled;
    const QColor base = option.palette.color(QPalette::Base);
    const QColor text = option.palette.color(QPalette::Text);

    QColor outline =
        ContrastingBlend(surround.background, surround.foreground,
                         round ? SkinStyle::RoundOutlineContrast : SkinStyle::OutlineContrast);
    if (!enabled)
        outline = mixed(surround.background, outline, 0.6);
    if ((option.state & QStyle::State_HasFocus) &&
        (option.state & QStyle::State_KeyboardFocusChange))
        outline = option.palette.color(QPalette::Highlight);
    QColor fill = enabled ? base : option.palette.color(QPalette::Window);
    if (option.state & QStyle::State_Sunken)
        fill = mixed(base, text, 0.2);
    const QColor mark = enabled ? text : option.palette.color(QPalette::Disabled, QPalette::Text);

    const QRectF box = indicatorBox(option.rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, round);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    if (round)
        painter.drawEllipse(box);
    else
        painter.drawRect(box);

    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = box.width();
    const qreal h = box.height();
    if (round && (option.state & QStyle::State_On)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(box.center(), w * 0.25, h * 0.25);
    } else if (!round && (option.state & QStyle::State_NoChange)) {
        painter.fillRect(QRectF(box.left() + w * 0.25, box.top() + h * 0.42, w * 0.5, h * 0.16),
                         mark);
    } else if (!round && (option.state & QStyle::State_On)) {
        QPen pen(mark, std::max<qreal>(1.5, w / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
        tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
        tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.28);
        painter.drawPath(tick);
    }
    painter.restore();
}

} // namespace

SkinStyle::SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("KelvaroSkinStyle"));
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawIndicator(*option, *painter, widget, false);
        return;
    case PE_IndicatorRadioButton:
        drawIndicator(*option, *painter, widget, true);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

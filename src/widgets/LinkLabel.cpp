#include "widgets/LinkLabel.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor LinkBlue(0, 0, 255);
// Below this contrast with the background the blue is hard to read (a dark skin).
constexpr double MinimumContrast = 3.0;

double relativeLuminance(const QColor &colour)
{
    const auto channel = [](float value) {
        return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TLinkLabel::TLinkLabel(const QString &address, QWidget *parent) : QLabel(address, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    takeLinkColor();
}

void TLinkLabel::takeLinkColor()
{
    const QColor background = palette().color(QPalette::Window);
    const QColor colour = contrast(LinkBlue, background) >= MinimumContrast
                              ? LinkBlue
                              : palette().color(QPalette::Link);
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, colour);
    m_recoloring = true;
    setPalette(linkPalette);
    m_recoloring = false;
}

void TLinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A skin changes the background the link is read on.
    if (event->type() == QEvent::PaletteChange && !m_recoloring)
        takeLinkColor();
}

void TLinkLabel::setUnderlined(bool underlined)
{
    QFont underlinedFont = font();
    underlinedFont.setUnderline(underlined);
    setFont(underlinedFont);
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    setUnderlined(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

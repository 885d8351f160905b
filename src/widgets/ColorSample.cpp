#include "widgets/ColorSample.h"

#include "settings/SystemColors.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

ColorSample::ColorSample(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
}

void ColorSample::setColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QColor ColorSample::shownColor() const
{
    // System colours as the game list resolves them: against the palette of item views.
    return ResolveColor(m_color, QApplication::palette("QAbstractItemView")).value_or(QColor());
}

QSize ColorSample::sizeHint() const
{
    return {48, 18};
}

void ColorSample::paintEvent(QPaintEvent *event)
{
    if (const QColor fill = shownColor(); fill.isValid()) {
        QPainter painter(this);
        painter.fillRect(contentsRect(), fill);
    }
    QFrame::paintEvent(event); // the frame over the fill
}

void ColorSample::changeEvent(QEvent *event)
{
    // A new desktop theme or skin changes what the system colours look like.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QFrame::changeEvent(event);
}

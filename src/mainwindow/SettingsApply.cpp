#include "mainwindow/SettingsApply.h"

#include "settings/SystemColors.h"
#include "widgets/ListPalette.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <limits>

void ApplyListColors(QWidget &control, TColor background, TColor text)
{
    const QPalette theme = QApplication::palette(&control);
    QPalette palette = control.palette();
    SetListPalette(palette, ResolveColor(background, theme).value_or(theme.color(QPalette::Base)),
                   ResolveColor(text, theme).value_or(theme.color(QPalette::Text)));
    control.setPalette(palette);
}

QRect FitOntoScreens(const QRect &rect, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return rect;
    const QRect *nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        if (screen.intersects(rect))
            return rect;
        const QPoint delta = screen.center() - rect.center();
        const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &screen;
        }
    }
    // Keep the size; the top left corner is kept on the screen before the rest.
    QRect moved = rect;
    const int left =
        std::max(nearest->left(), std::min(rect.left(), nearest->right() - rect.width() + 1));
    const int top =
        std::max(nearest->top(), std::min(rect.top(), nearest->bottom() - rect.height() + 1));
    moved.moveTopLeft(QPoint(left, top));
    return moved;
}

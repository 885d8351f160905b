#include "catalogue/StockIcons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

QImage makeTransparent(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage renderFolder(int size, qreal devicePixelRatio = 1)
{
    const int pixels =
        devicePixelRatio <= 1 ? size : int(std::ceil(size * devicePixelRatio - 0.001));
    QImage image = makeTransparent(pixels);
    QSvgRenderer renderer(QStringLiteral(":/core/folder.svg"));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    image.setDevicePixelRatio(qreal(pixels) / size);
    return image;
}

} // namespace

QImage TransparentIcon(int size)
{
    static const QImage image16 = makeTransparent(16);
    static const QImage image32 = makeTransparent(32);
    if (size == 16)
        return image16;
    if (size == 32)
        return image32;
    return makeTransparent(size);
}

QImage DefaultCategoryIcon(int size, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1)
        return renderFolder(size, devicePixelRatio);
    static const QImage image16 = renderFolder(16);
    static const QImage image32 = renderFolder(32);
    if (size == 16)
        return image16;
    if (size == 32)
        return image32;
    return renderFolder(size);
}

// Renders the application's SVG icon into the PNG sizes of the hicolor icon theme, so the
// pictures installed for desktops that want bitmaps always match the scalable one.
//
//   kelvaro_render_icon <icon.svg> <output directory> <name> <size>...
//
// writes <output directory>/<size>x<size>/<name>.png for every size.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool hasVisiblePixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "kelvaro_render_icon: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5)
        return fail(u"usage: kelvaro_render_icon <icon.svg> <output directory> "
                    u"<name> <size>..."_s);
    const QString svgPath = QString::fromLocal8Bit(argv[1]);
    const QDir outputDir(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);

    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return fail(u"cannot read %1"_s.arg(svgPath));

    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 4096)
            return fail(u"not a size: %1"_s.arg(QString::fromLocal8Bit(argv[i])));

        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        image = image.convertToFormat(QImage::Format_ARGB32);
        // A picture that drew nothing would install a blank icon without a word.
        if (!hasVisiblePixel(image))
            return fail(u"%1 draws nothing at %2 pixels"_s.arg(svgPath).arg(size));

        const QString subdir = u"%1x%1"_s.arg(size);
        if (!outputDir.mkpath(subdir))
            return fail(u"cannot create %1"_s.arg(outputDir.filePath(subdir)));
        const QString pngPath = outputDir.filePath(subdir + u'/' + name + u".png"_s);
        if (!image.save(pngPath, "PNG"))
            return fail(u"cannot write %1"_s.arg(pngPath));
    }
    return 0;
}

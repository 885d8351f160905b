#include "platform/IcoFormat.h"
#include "platform/IconExtractor.h"
#include "platform/PngCheck.h"
#include "platform/QuietImageDecoding.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// One chunk of a PNG file.
struct Chunk
{
    QByteArray type;
    QByteArray data;
};

// The checksum of a chunk, computed bit by bit as the PNG format defines it.
quint32 chunkCrc(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

QByteArray bigEndian(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QList<Chunk> chunksOf(const QByteArray &png)
{
    QList<Chunk> chunks;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = quint32(quint8(png[pos])) << 24 |
                               quint32(quint8(png[pos + 1])) << 16 |
                               quint32(quint8(png[pos + 2])) << 8 | quint8(png[pos + 3]);
        chunks.append({png.mid(pos + 4, 4), png.mid(pos + 8, length)});
        pos += 12 + length;
    }
    return chunks;
}

// The file of the chunks, each with a correct checksum.
QByteArray pngOf(const QList<Chunk> &chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk &chunk : chunks)
        png += bigEndian(quint32(chunk.data.size())) + chunk.type + chunk.data +
               bigEndian(chunkCrc(chunk.type + chunk.data));
    return png;
}

QByteArray written(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    return writer.write(image) ? png : QByteArray();
}

// A 16 x 16 image with a text chunk: RGBA, palette or grey.
QByteArray samplePng(QImage::Format format)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40, 180));
    image.setPixelColor(3, 3, Qt::blue);
    if (format == QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    else if (format != QImage::Format_ARGB32)
        image = image.convertToFormat(format);
    image.setText(u"Comment"_s, u"sample"_s);
    return written(image);
}

qsizetype indexOf(const QList<Chunk> &chunks, const QByteArray &type)
{
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == type)
            return i;
    }
    return -1;
}

// The PNG with a byte of the first chunk of `type` changed after its checksum was made.
QByteArray damaged(const QByteArray &png, const QByteArray &type)
{
    QByteArray copy = png;
    const qsizetype at = copy.indexOf(type) + 4 + 2;
    copy[at] = char(copy[at] ^ 0x55);
    return copy;
}

#ifdef Q_OS_UNIX
// What is written to the standard error stream (the file, not Qt's messages) while
// `f` runs.
template <typename F> QByteArray standardErrorOf(F f)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "<no capture>";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}
#endif

// Qt messages recorded by a handler of the test's own.
QStringList recorded;
void recordMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    recorded.append(QString::fromLatin1(context.category ? context.category : "") + u": "_s +
                    message);
}

Q_LOGGING_CATEGORY(imageReaderLike, "qt.gui.imageio.test")
Q_LOGGING_CATEGORY(otherCategory, "kelvaro.test")

} // namespace

class TestImageDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngStructure_data();
    void pngStructure();
    void badPngsLeaveTheTerminalAlone();
    void imageReaderMessagesAreDroppedOnlyWhileQuiet();
};

void TestImageDecoding::pngStructure_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("intact");

    const QByteArray rgba = samplePng(QImage::Format_ARGB32);
    const QByteArray palette = samplePng(QImage::Format_Indexed8);
    const QByteArray grey = samplePng(QImage::Format_Grayscale8);
    const QList<Chunk> chunks = chunksOf(rgba);
    const QList<Chunk> paletteChunks = chunksOf(palette);
    QVERIFY(indexOf(paletteChunks, "PLTE") > 0);
    QVERIFY(indexOf(chunks, "tEXt") > 0);
    const qsizetype idat = indexOf(chunks, "IDAT");
    QVERIFY(idat > 0);

    const auto edited = [&](const std::function<void(QList<Chunk> &)> &edit,
                            QList<Chunk> from = {}) {
        QList<Chunk> copy = from.isEmpty() ? chunks : from;
        edit(copy);
        return pngOf(copy);
    };
    const auto header = [&](int offset, char value) {
        return edited([=](QList<Chunk> &c) { c[0].data[offset] = value; });
    };
    const auto splitImageData = [&](const QByteArray &between) {
        return edited([&](QList<Chunk> &c) {
            const QByteArray data = c[idat].data;
            c[idat].data = data.left(data.size() / 2);
            c.insert(idat + 1, {"IDAT", data.mid(data.size() / 2)});
            if (!between.isEmpty())
                c.insert(idat + 1, {between, "x"});
        });
    };

    QTest::newRow("RGBA as written") << rgba << true;
    QTest::newRow("palette image") << palette << true;
    QTest::newRow("grey image") << grey << true;
    QTest::newRow("data after the end") << rgba + "trailing" << true;
    QTest::newRow("damaged ancillary chunk") << damaged(rgba, "tEXt") << true;
    QTest::newRow("unknown ancillary chunk") << edited([&](QList<Chunk> &c) {
        c.insert(idat, {"abCd", "data"});
    }) << true;
    QTest::newRow("image data in two chunks") << splitImageData({}) << true;

    QTest::newRow("not a PNG") << QByteArray("\x89PNX\r\n\x1a\n") << false;
    QTest::newRow("cut in the image data") << rgba.left(rgba.size() - 20) << false;
    QTest::newRow("no end chunk") << rgba.left(rgba.size() - 12) << false;
    QTest::newRow("damaged image data") << damaged(rgba, "IDAT") << false;
    QTest::newRow("damaged header") << damaged(rgba, "IHDR") << false;
    QTest::newRow("bit depth 3") << header(8, 3) << false;
    QTest::newRow("RGBA at 4 bits") << edited([](QList<Chunk> &c) { c[0].data[8] = 4; }) << false;
    QTest::newRow("colour type 5") << header(9, 5) << false;
    QTest::newRow("width 0") << edited([](QList<Chunk> &c) {
        c[0].data.replace(0, 4, bigEndian(0));
    }) << false;
    QTest::newRow("interlace method 2") << header(12, 2) << false;
    QTest::newRow("a chunk before the header") << edited([](QList<Chunk> &c) {
        c.insert(0, {"tEXt", "a\0b"});
    }) << false;
    QTest::newRow("palette image without palette")
        << edited([](QList<Chunk> &c) { c.removeAt(indexOf(c, "PLTE")); }, paletteChunks) << false;
    QTest::newRow("empty palette")
        << edited([](QList<Chunk> &c) { c[indexOf(c, "PLTE")].data.clear(); }, paletteChunks)
        << false;
    QTest::newRow("two palettes") << edited(
                                         [](QList<Chunk> &c) {
                                             const qsizetype at = indexOf(c, "PLTE");
                                             c.insert(at, c[at]);
                                         },
                                         paletteChunks)
                                  << false;
    QTest::newRow("unknown critical chunk") << edited([&](QList<Chunk> &c) {
        c.insert(idat, {"ABCD", "data"});
    }) << false;
    QTest::newRow("chunk type with a digit") << edited([&](QList<Chunk> &c) {
        c.insert(idat, {"ab1d", "data"});
    }) << false;
    QTest::newRow("image data interrupted") << splitImageData("tEXt") << false;
    // libpng's default limit; some builds of it have none.
    QTest::newRow("chunk longer than libpng may read") << edited([&](QList<Chunk> &c) {
        c.insert(idat, {"zzZz", QByteArray(8000001, 'z')});
    }) << false;
}

// What the check calls intact, libpng decodes; what it refuses, libpng refuses with an
// error message of its own.
void TestImageDecoding::pngStructure()
{
    QFETCH(QByteArray, png);
    QFETCH(bool, intact);

    QCOMPARE(PngCheck::isIntact(png), intact);
    QImage image;
    const QuietImageDecoding quiet;
    if (intact)
        QVERIFY(image.loadFromData(png, "PNG"));
#ifdef Q_OS_UNIX
    else if (png.startsWith("\x89PNG\r\n\x1a\n") &&
             !QByteArray(QTest::currentDataTag()).contains("may read"))
        QVERIFY(standardErrorOf([&] { image.loadFromData(png, "PNG"); }).contains("libpng"));
#endif
}

void TestImageDecoding::badPngsLeaveTheTerminalAlone()
{
#ifndef Q_OS_UNIX
    QSKIP("the standard error stream is captured through POSIX calls");
#else
    const QByteArray png = samplePng(QImage::Format_ARGB32);
    const QByteArray cut = png.left(png.size() - 20);
    // Without the check, libpng reports the damage itself.
    QImage image;
    QVERIFY(standardErrorOf([&] { image.loadFromData(cut, "PNG"); }).contains("libpng error"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IconFixtures::Image stored;
    stored.png = true;
    const QByteArray ico = IconFixtures::icoFile({stored});
    const QString icoPath = dir.filePath(u"cut.ico"_s);
    const QString pngPath = dir.filePath(u"cut.png"_s);
    const QString damagedPath = dir.filePath(u"damaged.png"_s);
    QVERIFY(IconFixtures::writeFile(icoPath, ico.left(ico.size() - 20)));
    QVERIFY(IconFixtures::writeFile(pngPath, cut));
    QVERIFY(IconFixtures::writeFile(damagedPath, damaged(png, "IDAT")));
    const QByteArray output = standardErrorOf([&] {
        for (const QString &path : {icoPath, pngPath, damagedPath})
            QVERIFY(IconExtractor::extractIconUncached(path, 0).isNull());
        QVERIFY(IconFormat::decodeImage(cut).isNull());
    });
    QCOMPARE(output, QByteArray());
#endif
}

void TestImageDecoding::imageReaderMessagesAreDroppedOnlyWhileQuiet()
{
    // libpng warns (through Qt's messages) about a damaged ancillary chunk and still
    // decodes the image.
    const QByteArray png = damaged(samplePng(QImage::Format_ARGB32), "tEXt");
    QtMessageHandler before = qInstallMessageHandler(recordMessage);
    recorded.clear();
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    const QStringList unfiltered = recorded;

    recorded.clear();
    QVERIFY(!IconFormat::decodeImage(png).isNull());
    const QStringList fromIcons = recorded;

    recorded.clear();
    {
        const QuietImageDecoding quiet;
        qCWarning(imageReaderLike, "dropped");
        qCWarning(otherCategory, "kept");
        qWarning("kept too");
    }
    qCWarning(imageReaderLike, "after");
    const QStringList mixed = recorded;
    qInstallMessageHandler(before);

    QVERIFY2(unfiltered.join(u'\n').contains(u"libpng warning"_s),
             qPrintable(unfiltered.join(u'\n')));
    QCOMPARE(fromIcons, QStringList());
    QCOMPARE(mixed, (QStringList{u"kelvaro.test: kept"_s, u"default: kept too"_s,
                                 u"qt.gui.imageio.test: after"_s}));
}

KELVARO_TEST_MAIN(TestImageDecoding)
#include "tst_imagedecoding.moc"

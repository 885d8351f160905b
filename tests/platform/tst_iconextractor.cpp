/*
 * Checks icon extraction on icon files, programs, image files and desktop entries that the
 * IconFixtures helpers build on the fly and write into one temporary directory. Each test writes
 * bytes through write() and then asks for a count or an ExtractedIcon. It uses either the static
 * uncached calls or an IconExtractor instance, whose cache has its own tests. Results are judged
 * by their sizes and by the colour at the centre of image32 and image16, compared with a small
 * tolerance or against pictureOf() from the fixtures. Data rows drive the choice of image by size,
 * depth and device pixel ratio, and hostile or truncated input must give a zero count or a null
 * icon.
 */
#include "platform/IcoFormat.h"
#include "platform/IconExtractor.h"
#include "platform/PeIconResources.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace IconFixtures;

// Lets QTest::addColumn and QFETCH carry Image and PeKind values in data rows.
Q_DECLARE_METATYPE(IconFixtures::Image)
Q_DECLARE_METATYPE(IconFixtures::PeKind)

namespace {

// Builds a square fixture of one colour; alpha and directoryBitCount keep Image's defaults, so
// callers set them afterwards when a row needs them.
Image image(int side, int bitCount, QColor color, bool png = false)
{
    Image i;
    i.width = i.height = side;
    i.bitCount = bitCount;
    i.color = color;
    i.png = png;
    return i;
}

// For a 32x32 image this samples (16, 16), well away from edges that scaling may blend.
QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Alpha is compared too, so a pixel of the right colour but the wrong opacity fails; the default
// tolerance of 3 absorbs small rounding from conversion and scaling.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Pixel by pixel, colours of fully transparent pixels aside.
bool samePicture(const QImage &actual, const QImage &expected)
{
    // A size mismatch returns here, so the loops below can index both images with the expected
    // image's coordinates.
    if (actual.size() != expected.size())
        return false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QColor a = actual.pixelColor(x, y);
            const QColor e = expected.pixelColor(x, y);
            // Example: expected (0,0,0,0) against actual (255,0,0,0) passes, but an actual alpha
            // of 1 fails; an opaque expected pixel needs all four channels within 3.
            if (e.alpha() == 0 ? a.alpha() != 0 : !near(a, e))
                return false;
        }
    }
    return true;
}

// Primaries and yellow differ by 255 in some channel, so near() never mistakes one for another.
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

} // namespace

// Slots run in declaration order and share m_dir, so later files of the same name overwrite
// earlier ones.
class TestIconExtractor : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run; files are never removed between tests, only rewritten.
    QTemporaryDir m_dir;

    // A failed write stops the entire run through qFatal rather than failing one check; the full
    // path is returned for the calls under test.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Every later slot writes into m_dir, so a directory that could not be created fails here
    // first.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void bitmapDecoding_data()
    {
        QTest::addColumn<Image>("stored");
        // Every row uses the same colour; only side, depth, the alpha flag and PNG storage vary.
        auto row = [](const char *name, int side, int bits, bool alpha = false, bool png = false) {
            Image i = image(side, bits, QColor(40, 200, 90), png);
            i.alpha = alpha;
            QTest::newRow(name) << i;
        };
        row("1 bit", 32, 1);
        // Odd widths leave the padding at the end of each bitmap row partly unused, so the decoder
        // must step over it.
        row("1 bit, odd width", 19, 1);
        row("4 bit", 32, 4);
        row("4 bit, odd width", 7, 4);
        row("8 bit", 16, 8);
        row("16 bit", 24, 16);
        row("24 bit", 32, 24);
        row("24 bit, odd width", 5, 24);
        row("32 bit, mask only", 32, 32);
        row("32 bit with alpha", 48, 32, true);
        row("png", 32, 32, false, true);
        row("png 256", 256, 32, false, true);
    }
    void bitmapDecoding()
    {
        QFETCH(Image, stored);
        // decodeImage is given the stored bytes of one image as they would sit in an icon; null is
        // checked first so samePicture never compares against an empty result.
        const QImage decoded = IconFormat::decodeImage(imageData(stored));
        QVERIFY(!decoded.isNull());
        QVERIFY(samePicture(decoded, pictureOf(stored)));
    }

    void iconFileImageChoice_data()
    {
        QTest::addColumn<QList<Image>>("images");
        // Colours expected at the centre of the 32-pixel and the 16-pixel output.
        QTest::addColumn<QColor>("expected32");
        QTest::addColumn<QColor>("expected16");

        // Exact sizes win: Green is the 32-pixel image and Blue the 16-pixel one, with the 48 left
        // unused.
        QTest::newRow("exact sizes")
            << QList<Image>{image(48, 32, Red), image(32, 32, Green), image(16, 32, Blue)} << Green
            << Blue;
        // All three are 32 pixels, so depth decides: the 32-bit Green serves both sizes, scaled
        // down for 16.
        QTest::newRow("deepest colour of one size")
            << QList<Image>{image(32, 8, Red), image(32, 32, Green), image(32, 4, Blue)} << Green
            << Green;
        QTest::newRow("24 bits before 8")
            << QList<Image>{image(32, 8, Red), image(32, 24, Green)} << Green << Green;
        // A tie keeps the first in directory order, so Red wins.
        QTest::newRow("first of equals")
            << QList<Image>{image(32, 32, Red), image(32, 32, Green)} << Red << Red;
        // 40 is the nearest to 32 and 12 the nearest to 16, and each is scaled to its size.
        QTest::newRow("nearest sizes, scaled")
            << QList<Image>{image(40, 32, Red), image(12, 32, Blue)} << Red << Blue;
        // The 256 image is farther from both 32 and 16 than the 64, so Green serves both.
        QTest::newRow("stored size 0 is 256")
            << QList<Image>{image(256, 32, Red, true), image(64, 32, Green)} << Green << Green;
        QTest::newRow("only 256, scaled down")
            << QList<Image>{image(256, 32, Yellow, true)} << Yellow << Yellow;
        QTest::newRow("png and bitmap")
            << QList<Image>{image(32, 32, Red, true), image(16, 8, Blue)} << Red << Blue;

        // With directoryBitCount 0 the directory gives no depth; the two would then tie and Red
        // would win as in "first of equals", so Green shows that the depth was read from each
        // image.
        Image low = image(32, 8, Red);
        low.directoryBitCount = 0;
        Image deep = image(32, 32, Green);
        deep.directoryBitCount = 0;
        QTest::newRow("depth read from the image when the directory leaves it out")
            << QList<Image>{low, deep} << Green << Green;
    }
    void iconFileImageChoice()
    {
        QFETCH(QList<Image>, images);
        QFETCH(QColor, expected32);
        QFETCH(QColor, expected16);

        const QString path = write(QStringLiteral("choice.ico"), icoFile(images));
        // An icon file counts as one icon however many images it holds.
        QCOMPARE(IconExtractor::countIconsUncached(path), 1);
        const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
        // Both outputs have fixed sizes whatever is stored, and image32 carries an alpha channel
        // even when the source image has none.
        QCOMPARE(icon.image32.size(), QSize(32, 32));
        QCOMPARE(icon.image16.size(), QSize(16, 16));
        QVERIFY(icon.image32.hasAlphaChannel());
        QVERIFY2(near(centre(icon.image32), expected32), qPrintable(centre(icon.image32).name()));
        QVERIFY2(near(centre(icon.image16), expected16), qPrintable(centre(icon.image16).name()));
        // An icon file holds one icon.
        QVERIFY(IconExtractor::extractIconUncached(path, 1).isNull());
        // -1 is refused as well; indexMinusOneGivesNoIcon covers it for every kind of file.
        QVERIFY(IconExtractor::extractIconUncached(path, -1).isNull());
    }

    // On a screen of a device pixel ratio above 1 each size is drawn from the icon's
    // image that fills the pixels it covers there: the smallest at or above, else the
    // largest, never one smaller than the image the 16/32 rule picks.
    void denseScreenImageChoice_data()
    {
        QTest::addColumn<QList<Image>>("images");
        // Device pixel ratio; pixels32 and pixels16 are 32 and 16 times it, e.g. 1.5 gives 48 and
        // 24.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels32");
        QTest::addColumn<int>("pixels16");
        QTest::addColumn<QColor>("expected32");
        QTest::addColumn<QColor>("expected16");

        const QList<Image> full{image(16, 32, Red), image(32, 32, Green), image(64, 32, Blue),
                                image(256, 32, Yellow, true)};
        // 64 pixels for the 32 size is met exactly by Blue, and 32 pixels for the 16 size by
        // Green.
        QTest::newRow("200 %: 64 and 32") << full << 2.0 << 64 << 32 << Blue << Green;
        QTest::newRow("150 %: 64 for 48, 32 for 24") << full << 1.5 << 48 << 24 << Blue << Green;
        // 96 is served by the smallest image at or above it, the 256 Yellow; 48 is served by the
        // 64 Blue.
        QTest::newRow("300 %: 256 for 96, 64 for 48") << full << 3.0 << 96 << 48 << Yellow << Blue;
        // At ratio 1 the plain 16/32 rule applies: Green for 32 and Red for 16.
        QTest::newRow("100 %: the rule") << full << 1.0 << 32 << 16 << Green << Red;
        // 40 rounds up to the 64 image and 20 to the 32 image.
        QTest::newRow("125 %: 64 for 40, 32 for 20") << full << 1.25 << 40 << 20 << Blue << Green;
        // Nothing reaches 64, and the largest image is the 32 Green, which is also the rule's
        // pick, so it is scaled up to 64.
        QTest::newRow("no larger image: the rule's, scaled up")
            << QList<Image>{image(16, 32, Red), image(32, 32, Green)} << 2.0 << 64 << 32 << Green
            << Green;
        // No image reaches 64, so the largest, the 48 Blue, is scaled up; the 16 size gets the
        // exact 32 Green.
        QTest::newRow("largest below the drawn size")
            << QList<Image>{image(16, 32, Red), image(32, 32, Green), image(48, 32, Blue)} << 2.0
            << 64 << 32 << Blue << Green;
        // Both 64 images fill the size, and the 32-bit Blue beats the 8-bit Red.
        QTest::newRow("deepest of the size at or above")
            << QList<Image>{image(32, 32, Green), image(64, 8, Red), image(64, 32, Blue)} << 2.0
            << 64 << 32 << Blue << Green;
    }
    void denseScreenImageChoice()
    {
        QFETCH(QList<Image>, images);
        QFETCH(qreal, ratio);
        QFETCH(int, pixels32);
        QFETCH(int, pixels16);
        QFETCH(QColor, expected32);
        QFETCH(QColor, expected16);

        const QString path = write(QStringLiteral("dense.ico"), icoFile(images));
        // An instance rather than the static calls, so the cache takes part in the checks below.
        IconExtractor extractor;
        const ExtractedIcon icon = extractor.extractIconForScreen(path, 0, ratio);
        QCOMPARE(icon.image32.size(), QSize(pixels32, pixels32));
        QCOMPARE(icon.image16.size(), QSize(pixels16, pixels16));
        // Drawn 32 and 16 pixels square all the same.
        QCOMPARE(icon.image32.deviceIndependentSize(), QSizeF(32, 32));
        QCOMPARE(icon.image16.deviceIndependentSize(), QSizeF(16, 16));
        QVERIFY2(near(centre(icon.image32), expected32), qPrintable(centre(icon.image32).name()));
        QVERIFY2(near(centre(icon.image16), expected16), qPrintable(centre(icon.image16).name()));

        // The plain extraction keeps the rule and the sizes; the cache holds both answers.
        const ExtractedIcon plain = extractor.extractIcon(path, 0);
        QCOMPARE(plain.image32.size(), QSize(32, 32));
        // A plain extraction after a screen extraction of the same file and index still gives
        // ratio 1, so the ratio takes part in what the cache tells apart.
        QCOMPARE(plain.image32.devicePixelRatio(), 1.0);
        const ExtractedIcon again = extractor.extractIconForScreen(path, 0, ratio);
        QCOMPARE(again.image32.size(), icon.image32.size());
        // The repeated screen call gives the same pixels as the first.
        QCOMPARE(again.image32, icon.image32);
    }

    void denseScreenTakesTheSameIcon()
    {
        // Of a program, the larger image of the icon at the index, never of another
        // icon; an image file gives its own pixels, a vector image is drawn that large.
        const QList<Group> groups{
            {QString(), 1, {image(16, 32, Red), image(32, 32, Green)}},
            {QString(), 2, {image(32, 32, Red), image(128, 32, Blue, true)}},
        };
        const QString program = write(QStringLiteral("dense.exe"), peFile(groups));
        const ExtractedIcon first = IconExtractor::extractIconUncached(program, 0, 2.0);
        // 64 pixels come from group 1's 32 Green scaled up, not from group 2's 128 Blue.
        QCOMPARE(first.image32.size(), QSize(64, 64));
        QVERIFY(near(centre(first.image32), Green));
        const ExtractedIcon second = IconExtractor::extractIconUncached(program, 1, 2.0);
        QVERIFY(near(centre(second.image32), Blue));
        // Its 32-pixel image already fills the 16-pixel size twice over.
        QVERIFY(near(centre(second.image16), Red));
        // At ratio 2 the 16 size needs 32 pixels, which the 32 Red gives exactly.
        QCOMPARE(second.image16.size(), QSize(32, 32));

        // A PNG whose left half is red and right half blue: at 64 pixels the edge
        // between them is as sharp as at 256 (a 32-pixel picture blown up would blur
        // it over two pixels or more).
        QImage halves(256, 256, QImage::Format_ARGB32);
        halves.fill(Red);
        for (int y = 0; y < 256; ++y)
            for (int x = 128; x < 256; ++x)
                halves.setPixelColor(x, y, Blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(halves.save(&buffer, "PNG"));
        const QString picture = write(QStringLiteral("halves.png"), png);
        const ExtractedIcon drawn = IconExtractor::extractIconUncached(picture, 0, 2.0);
        QCOMPARE(drawn.image32.size(), QSize(64, 64));
        QCOMPARE(drawn.image32.devicePixelRatio(), 2.0);
        // Counts pixels along row 32 that are neither red nor blue within 8; a sharp edge leaves
        // at most one such blended pixel.
        int blended = 0;
        for (int x = 0; x < 64; ++x) {
            const QColor c = drawn.image32.pixelColor(x, 32);
            blended += !near(c, Red, 8) && !near(c, Blue, 8) ? 1 : 0;
        }
        QVERIFY2(blended <= 1, qPrintable(QString::number(blended)));

        const QString svg = write(QStringLiteral("square.svg"),
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                  "<rect width='10' height='10' fill='#00ff00'/></svg>");
        const ExtractedIcon vector = IconExtractor::extractIconUncached(svg, 0, 2.0);
        // The 10-pixel SVG comes out at 64 and 32 pixels with ratio 2, the sizes the drawing is
        // asked for.
        QCOMPARE(vector.image32.size(), QSize(64, 64));
        QCOMPARE(vector.image16.size(), QSize(32, 32));
        QCOMPARE(vector.image16.devicePixelRatio(), 2.0);
    }

    void exactImageKeepsItsPixels()
    {
        // A 32-bit image with alpha at the exact 32 size, next to a 4-bit 16-pixel image that
        // serves only the small size.
        Image stored = image(32, 32, QColor(10, 120, 250));
        stored.alpha = true;
        const QString path =
            write(QStringLiteral("exact.ico"), icoFile({stored, image(16, 4, Red)}));
        const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
        QVERIFY(samePicture(icon.image32, pictureOf(stored)));
        // Pixel (0,0) is fully transparent and its neighbour (1,0) about half opaque; any
        // resampling would average them, so these exact values show the pixels are kept as
        // decoded.
        QCOMPARE(icon.image32.pixelColor(0, 0).alpha(), 0);
        QVERIFY(std::abs(icon.image32.pixelColor(1, 0).alpha() - 128) <= 1);
    }

    void programIcons_data()
    {
        // Both header layouts run the same checks.
        QTest::addColumn<PeKind>("kind");
        QTest::newRow("PE32") << PeKind::Pe32;
        QTest::newRow("PE32+") << PeKind::Pe32Plus;
    }
    void programIcons()
    {
        QFETCH(PeKind, kind);
        // Written out of order: named groups come first by upper-case name, then
        // numbered ones by identifier.
        const QColor c7 = distinctColor(7), cB = distinctColor(11), c2 = distinctColor(2),
                     cA = distinctColor(5), c300 = distinctColor(30);
        const QList<Group> groups{
            {QString(), 7, {image(32, 32, c7)}},
            {QStringLiteral("B"), 0, {image(32, 8, cB)}},
            {QString(), 300, {image(32, 4, c300)}},
            {QString(), 2, {image(16, 24, c2)}},
            {QStringLiteral("a"), 0, {image(32, 32, cA)}},
        };
        const QString path = write(QStringLiteral("program.exe"), peFile(groups, kind));
        // Five groups, five icons.
        QCOMPARE(IconExtractor::countIconsUncached(path), 5);

        // Positions follow the sorted order "a" (as "A"), "B", 2, 7, 300; a negative index -n
        // takes the group whose identifier is n.
        const QList<std::pair<int, QColor>> expected{{0, cA},   {1, cB},  {2, c2},  {3, c7},
                                                     {4, c300}, {-7, c7}, {-2, c2}, {-300, c300}};
        for (const auto &[index, color] : expected) {
            const ExtractedIcon icon = IconExtractor::extractIconUncached(path, index);
            QVERIFY2(near(centre(icon.image32), color), qPrintable(QString::number(index)));
            // Each group holds one image, so image16 is that image scaled down and has the same
            // colour.
            QVERIFY2(near(centre(icon.image16), color), qPrintable(QString::number(index)));
        }
        // A large program (data appended after its sections) is mapped, not copied.
        const QString large =
            write(QStringLiteral("large.exe"), peFile(groups, kind) + QByteArray(1 << 20, 'x'));
        QCOMPARE(IconExtractor::countIconsUncached(large), 5);
        QVERIFY(near(centre(IconExtractor::extractIconUncached(large, -7).image32), c7));

        // 5 is one past the last position, -1, -3 and -65536 name no group, and INT_MIN, whose
        // negation does not fit in an int, must also give null.
        for (int missing : {5, 100, -1, -3, -65536, std::numeric_limits<int>::min()})
            QVERIFY2(IconExtractor::extractIconUncached(path, missing).isNull(),
                     qPrintable(QString::number(missing)));
    }

    void indexMinusOneGivesNoIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");

        // Groups with identifiers 1 and 2: -1 must not take the one with identifier 1.
        const QList<Group> groups{{QString(), 1, {image(32, 32, Red)}},
                                  {QString(), 2, {image(32, 32, Green)}}};
        QTest::newRow("PE32 program") << QStringLiteral("m1.exe") << peFile(groups) << 2;
        QTest::newRow("PE32+ library")
            << QStringLiteral("m1.dll") << peFile(groups, PeKind::Pe32Plus) << 2;
        QTest::newRow("icon file")
            << QStringLiteral("m1.ico") << icoFile({image(32, 32, Red)}) << 1;
        // A 32-pixel blue square stored as PNG for the image-file row.
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(Blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
        QTest::newRow("image file") << QStringLiteral("m1.png") << png << 1;
        // Added on Linux only; its Icon= line names m1.png, which the "image file" row writes when
        // it runs just before this row.
        if (QSysInfo::kernelType() == u"linux") {
            QTest::newRow("desktop entry")
                << QStringLiteral("m1.desktop")
                << QByteArray("[Desktop Entry]\nIcon=" +
                              m_dir.filePath(QStringLiteral("m1.png")).toUtf8() + "\n")
                << 1;
        }
    }
    void indexMinusOneGivesNoIcon()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        const QString path = write(name, data);
        // An instance, so the cached paths are checked along with the uncached ones.
        IconExtractor extractor;
        // The file has icons, and -1 still gives none: not from the file, not from the
        // cache, and not before or after a count of the same file.
        QVERIFY(extractor.extractIcon(path, -1).isNull());
        QCOMPARE(extractor.iconCount(path), count);
        QVERIFY(extractor.extractIcon(path, -1).isNull());
        QVERIFY(!extractor.extractIcon(path, 0).isNull());
        QVERIFY(IconExtractor::extractIconUncached(path, -1).isNull());
        // The count is the same whether or not the cache was used.
        QCOMPARE(IconExtractor::countIconsUncached(path), count);
        // Other negative indexes still name an icon by its identifier.
        if (name.startsWith(u"m1.exe") || name.startsWith(u"m1.dll"))
            QVERIFY(near(centre(extractor.extractIcon(path, -2).image32), Green));
    }

    void programImageChoice()
    {
        Image withAlpha = image(32, 32, Green);
        withAlpha.alpha = true;
        // For 32 pixels there is a 32-pixel 8-bit Blue and the 32-bit Green with alpha, and depth
        // picks Green; for 16 pixels the 32-bit dark grey beats the 4-bit Red.
        const QList<Group> groups{
            {QString(),
             1,
             {image(48, 32, Yellow, true), image(16, 4, Red), image(32, 8, Blue), withAlpha,
              image(16, 32, QColor(9, 9, 9))}}};
        const QString path = write(QStringLiteral("choice.dll"), peFile(groups));
        const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
        // The chosen 32-pixel image is returned as decoded, including its alpha.
        QVERIFY(samePicture(icon.image32, pictureOf(withAlpha)));
        QVERIFY(near(centre(icon.image16), QColor(9, 9, 9)));
    }

    void filesWithoutIcons_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A valid program whose resources hold no icon group.
        QTest::newRow("program without resources") << peFile({});
        // A DOS header followed only by zeros, with no PE part to follow.
        QTest::newRow("DOS program") << QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(200, '\0');
        QTest::newRow("text") << QByteArray("just some text\n");
        QTest::newRow("empty") << QByteArray();
        // Six bytes of icon header claiming no images.
        QTest::newRow("icon header without images") << QByteArray("\0\0\1\0\0\0", 6);
    }
    void filesWithoutIcons()
    {
        QFETCH(QByteArray, data);
        // Every row is named none.exe, so the extension alone does not make a file count as a
        // program.
        const QString path = write(QStringLiteral("none.exe"), data);
        QCOMPARE(IconExtractor::countIconsUncached(path), 0);
        QVERIFY(IconExtractor::extractIconUncached(path, 0).isNull());
    }

    void notFiles()
    {
        IconExtractor extractor;
        // A missing file, a directory, an empty path and a device file: each gives count 0 and a
        // null icon.
        for (const QString &path : {m_dir.filePath(QStringLiteral("missing.ico")), m_dir.path(),
                                    QString(), QStringLiteral("/dev/null")}) {
            QCOMPARE(extractor.iconCount(path), 0);
            QVERIFY(extractor.extractIcon(path, 0).isNull());
        }
    }

    void imageFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QColor>("color");

        // Encodes the picture in memory in the given format.
        auto encode = [](const QImage &picture, const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, format);
            return bytes;
        };
        QImage square(64, 64, QImage::Format_ARGB32);
        square.fill(Blue);
        // The 64-pixel PNG must be scaled down to 32 and 16.
        QTest::newRow("png, scaled") << QStringLiteral("a.png") << encode(square, "PNG") << Blue;
        QImage small(32, 32, QImage::Format_RGB32);
        small.fill(Green);
        QTest::newRow("bmp") << QStringLiteral("a.bmp") << encode(small, "BMP") << Green;
        QTest::newRow("xpm") << QStringLiteral("a.xpm") << encode(small, "XPM") << Green;
        // No extension, so the format is taken from the content.
        QTest::newRow("png without its extension")
            << QStringLiteral("picture") << encode(square, "PNG") << Blue;
        QTest::newRow("svg") << QStringLiteral("a.svg")
                             << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                           "height='10'><rect width='10' height='10' "
                                           "fill='#ff0000'/></svg>")
                             << Red;
    }
    void imageFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QColor, color);
        const QString path = write(name, data);
        QCOMPARE(IconExtractor::countIconsUncached(path), 1);
        const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
        QCOMPARE(icon.image32.size(), QSize(32, 32));
        QCOMPARE(icon.image16.size(), QSize(16, 16));
        // Each picture is one flat colour, so opposite corners of the two outputs must have it
        // too.
        QVERIFY(near(icon.image32.pixelColor(0, 0), color));
        QVERIFY(near(icon.image16.pixelColor(15, 15), color));
        // An image file holds one icon, at index 0 only.
        QVERIFY(IconExtractor::extractIconUncached(path, 1).isNull());
    }

    void wideImageKeepsItsShape()
    {
        // 64x32, twice as wide as it is tall.
        QImage wide(64, 32, QImage::Format_ARGB32);
        wide.fill(Red);
        const QString path = m_dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(wide.save(path));
        const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
        // Halving 64x32 gives 32x16 inside the 32x32 square, so rows 2 and 29 fall in transparent
        // bands and row 16 in the picture.
        QCOMPARE(icon.image32.size(), QSize(32, 32));
        QCOMPARE(icon.image32.pixelColor(16, 2).alpha(), 0);
        QVERIFY(near(icon.image32.pixelColor(16, 16), Red));
        QCOMPARE(icon.image32.pixelColor(16, 29).alpha(), 0);
    }

    void desktopEntries()
    {
        if (QSysInfo::kernelType() != u"linux")
            QSKIP("desktop entries are read on Linux");
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Red);
        // A file name with a space, which the first desktop entry below must spell with the \s
        // escape.
        QVERIFY(red.save(m_dir.filePath(QStringLiteral("with space.png"))));

        // A theme of one icon.
        const QString themeDir = m_dir.filePath(QStringLiteral("icons/kelvarotest"));
        QVERIFY(QDir().mkpath(themeDir + QStringLiteral("/32x32/apps")));
        write(QStringLiteral("icons/kelvarotest/index.theme"),
              "[Icon Theme]\nName=kelvarotest\nDirectories=32x32/apps\n\n"
              "[32x32/apps]\nSize=32\nType=Fixed\n");
        QImage blue(32, 32, QImage::Format_ARGB32);
        blue.fill(Blue);
        QVERIFY(blue.save(themeDir + QStringLiteral("/32x32/apps/kelvaro-test-game.png")));
        // Points Qt's icon theme lookup at the temporary directory and selects that theme, so a
        // bare Icon= name can be resolved there.
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("kelvarotest"));

        // \s is the desktop entry escape for a space.
        const QByteArray spacedPath = m_dir.filePath(QStringLiteral("with\\sspace.png")).toUtf8();
        const QList<std::tuple<const char *, QByteArray, QColor>> cases{
            {"path", "[Desktop Entry]\nName=Game\nIcon=" + spacedPath + "\nExec=game\n", Red},
            {"theme name", "# comment\n[Desktop Entry]\r\nIcon = kelvaro-test-game\r\n", Blue},
        };
        for (const auto &[name, text, color] : cases) {
            const QString path = write(QStringLiteral("game.desktop"), text);
            QVERIFY2(IconExtractor::countIconsUncached(path) == 1, name);
            const ExtractedIcon icon = IconExtractor::extractIconUncached(path, 0);
            QVERIFY2(near(centre(icon.image32), color), name);
            QVERIFY2(near(centre(icon.image16), color), name);
        }

        // A desktop entry whose icon is a real image, used below as the target of another entry.
        const QString other =
            write(QStringLiteral("other.desktop"), "[Desktop Entry]\nIcon=" + spacedPath + "\n");
        const QList<std::pair<const char *, QByteArray>> none{
            {"no icon", "[Desktop Entry]\nName=Game\n"},
            {"icon of another group", "[Desktop Action x]\nIcon=" + spacedPath + "\n"},
            {"unknown theme icon", "[Desktop Entry]\nIcon=no-such-icon-anywhere\n"},
            {"relative path", "[Desktop Entry]\nIcon=sub/game.png\n"},
            {"another desktop entry", "[Desktop Entry]\nIcon=" + other.toUtf8() + "\n"},
        };
        for (const auto &[name, text] : none) {
            const QString path = write(QStringLiteral("none.desktop"), text);
            QVERIFY2(IconExtractor::countIconsUncached(path) == 0, name);
            QVERIFY2(IconExtractor::extractIconUncached(path, 0).isNull(), name);
        }
    }

    // The cache keeps a result while the file's size and modification time stay; a
    // file rewritten behind its back with both unchanged still shows the old icon,
    // which proves that nothing was decoded again.
    void cacheFollowsSizeAndTime()
    {
        // An hour in the past; after each write the time is forced back to t0, so only the content
        // changes.
        const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const QString path = write(QStringLiteral("cached.ico"), icoFile({image(32, 32, Red)}));
        QVERIFY(setModified(path, t0));
        IconExtractor extractor;
        QVERIFY(near(centre(extractor.extractIcon(path, 0).image32), Red));

        // Same shape and depth, only another colour, so size and time match and the cached Red is
        // still returned.
        write(QStringLiteral("cached.ico"), icoFile({image(32, 32, Blue)}));
        QVERIFY(setModified(path, t0));
        QVERIFY(near(centre(extractor.extractIcon(path, 0).image32), Red));
        // Another spelling of the same file shares the result.
        const QString other = m_dir.path() + QStringLiteral("/./cached.ico");
        QVERIFY(near(centre(extractor.extractIcon(other, 0).image32), Red));

        // Moving the time by 10 seconds forces a new decode, which shows Blue.
        QVERIFY(setModified(path, t0.addSecs(10)));
        QVERIFY(near(centre(extractor.extractIcon(path, 0).image32), Blue));

        // A new size with the same time is seen as well.
        write(QStringLiteral("cached.ico"), icoFile({image(32, 32, Green), image(16, 4, Green)}));
        QVERIFY(setModified(path, t0.addSecs(10)));
        QVERIFY(near(centre(extractor.extractIcon(path, 0).image32), Green));

        // Counts are cached the same way.
        const QString program = write(QStringLiteral("cached.exe"), peFile(numberedGroups(2)));
        QVERIFY(setModified(program, t0));
        QCOMPARE(extractor.iconCount(program), 2);
        write(QStringLiteral("cached.exe"), peFile(numberedGroups(3)));
        QVERIFY(setModified(program, t0));
        QCOMPARE(extractor.iconCount(program), 3); // a different size
        // Index 2 exists only in the three-group file, so icon lookups also see the new file.
        QCOMPARE(extractor.extractIcon(program, 2).isNull(), false);

        // After this the new content matches the cached file in both size and time (two images of
        // the same shapes), so only the cleared cache lets Yellow be seen.
        extractor.clearCache();
        write(QStringLiteral("cached.ico"), icoFile({image(32, 32, Yellow), image(16, 4, Red)}));
        QVERIFY(setModified(path, t0.addSecs(10)));
        QVERIFY(near(centre(extractor.extractIcon(path, 0).image32), Yellow));
    }

    // A name that leads to another file is seen, even when both files have the same
    // size and modification time.
    void cacheFollowsLinks()
    {
        if (QSysInfo::kernelType() != u"linux")
            QSKIP("symbolic links are made on Linux");
        const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-3600);
        // Both files are one 32-pixel 32-bit image and get the same time below, so they differ
        // only in colour.
        const QString red = write(QStringLiteral("red.ico"), icoFile({image(32, 32, Red)}));
        const QString blue = write(QStringLiteral("blue.ico"), icoFile({image(32, 32, Blue)}));
        QVERIFY(setModified(red, t0));
        QVERIFY(setModified(blue, t0));
        const QString link = m_dir.filePath(QStringLiteral("link.ico"));
        QVERIFY(QFile::link(red, link));
        IconExtractor extractor;
        QVERIFY(near(centre(extractor.extractIcon(link, 0).image32), Red));
        QVERIFY(QFile::remove(link));
        // The link now leads to a file of the same size and time, yet Blue must show.
        QVERIFY(QFile::link(blue, link));
        QVERIFY(near(centre(extractor.extractIcon(link, 0).image32), Blue));
        // The red file's own result is unaffected by the relinking.
        QVERIFY(near(centre(extractor.extractIcon(red, 0).image32), Red));
    }

    void hostileData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");

        const QByteArray ico = icoFile({image(32, 32, Red), image(16, 8, Blue)});
        const QByteArray pe = peFile(numberedGroups(2, 32, 8));
        // Overwrites bytes in place at the given offset; the length of the data stays the same.
        auto patched = [](QByteArray data, qsizetype at, QByteArray bytes) {
            data.replace(at, bytes.size(), bytes);
            return data;
        };
        // Encodes a 32-bit value little-endian, as the file formats store it.
        auto le32 = [](quint32 v) {
            const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
            return QByteArray(bytes, 4);
        };
        // Offsets in the icon file: directory entries from 6, the first image from 38,
        // the second after it. Both images are spoilt, or the other would stand in.
        const qsizetype first = 38;
        // The second image starts right after the first image's bytes.
        const qsizetype second = first + imageData(image(32, 32, Red)).size();
        // Writes the same value into the same header field of both images.
        auto both = [&](qsizetype field, quint32 value) {
            return patched(patched(ico, first + field, le32(value)), second + field, le32(value));
        };
        // Offset 4 is the image count in the icon file header.
        QTest::newRow("icon file claiming 65535 images") << patched(ico, 4, "\xff\xff") << 0;
        QTest::newRow("image offsets past the end")
            << patched(patched(ico, 18, le32(0x7ffffff0)), 34, le32(0xfffffff0)) << 1;
        QTest::newRow("images wider than allowed") << both(4, 100000) << 1;
        // quint32(-64) puts the bit pattern of -64 into the height field.
        QTest::newRow("negative image heights") << both(8, quint32(-64)) << 1;
        QTest::newRow("huge bitmap headers") << both(0, 0xffffffff) << 1;
        const QByteArray ico8 = icoFile({image(32, 8, Red)});
        // 22 is where the only image's data starts in a one-image file (6-byte header plus one
        // 16-byte entry), and 32 bytes into its bitmap header lies the colour count the row names.
        QTest::newRow("palette of a billion colours")
            << patched(ico8, 22 + 32, le32(1u << 30)) << 1;
        QTest::newRow("compressed bitmaps") << both(16, 1) << 1;
        QByteArray png = imageData(image(32, 32, Red, true));
        // Offsets 16 and 20 of a PNG are the width and height in its header, both set to the size
        // the row name gives.
        const QByteArray hugePng = patched(patched(png, 16, QByteArray::fromHex("000186a0")), 20,
                                           QByteArray::fromHex("000186a0"));
        Image pngImage = image(32, 32, Red, true);
        QByteArray pngIco = icoFile({pngImage});
        // Keeps the file header and the single directory entry and swaps in the patched PNG as the
        // image data.
        pngIco = pngIco.left(22) + hugePng;
        QTest::newRow("PNG of 100000 x 100000") << pngIco << 1;

        // Offsets in the program: header at 0x40, resources from 0x200.
        QTest::newRow("PE header offset out of the file")
            << patched(pe, 0x3c, le32(0xfffffff0)) << 0;
        QTest::newRow("65535 sections") << patched(pe, 0x46, "\xff\xff") << 0;
        QTest::newRow("unknown optional header") << patched(pe, 0x58, "\x07\x01") << 0;
        // 0x21c holds a subdirectory offset in the resource tree; 0x80000000 points it back at the
        // root itself, and the count must still come out as 2.
        QTest::newRow("group table is the root") << patched(pe, 0x21c, le32(0x80000000)) << 2;
        QTest::newRow("type table past the section") << patched(pe, 0x21c, le32(0x8ffffff0)) << 0;
        QTest::newRow("resource root outside every section")
            << patched(pe, 0x40 + 24 + 96 + 16, le32(0x7000000)) << 0;
    }
    void hostileData()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        const QString path = write(QStringLiteral("hostile.bin"), data);
        // Counts may survive a broken image, but no index may yield an icon.
        QCOMPARE(IconExtractor::countIconsUncached(path), count);
        for (int index : {0, 1, -1, -2})
            QVERIFY(IconExtractor::extractIconUncached(path, index).isNull());
    }

    // Every prefix of a good file: no crash, and an icon is always of the right sizes.
    void truncatedFiles()
    {
        Image withAlpha = image(32, 32, Green);
        withAlpha.alpha = true;
        const QList<Image> images{image(48, 32, Yellow, true), image(16, 4, Red), withAlpha};
        // A named group, so the program path looks the icon up by name.
        const QByteArray pe = peFile({{QStringLiteral("MAIN"), 0, images}}, PeKind::Pe32Plus);
        const QByteArray ico = icoFile(images);
        int iconsSeen = 0;
        for (const bool isPe : {true, false}) {
            const QByteArray &file = isPe ? pe : ico;
            for (qsizetype n = 0; n <= file.size(); ++n) {
                // A view of the first n bytes, not a copy, so each prefix ends exactly at n.
                const QByteArrayView prefix(file.constData(), n);
                const ExtractedIcon icon =
                    isPe ? PeIcons::readIcon(prefix, 0) : IconFormat::readIcoFile(prefix);
                if (icon.isNull())
                    continue;
                ++iconsSeen;
                QCOMPARE(icon.image32.size(), QSize(32, 32));
                QCOMPARE(icon.image16.size(), QSize(16, 16));
            }
            const ExtractedIcon whole =
                isPe ? PeIcons::readIcon(file, 0) : IconFormat::readIcoFile(file);
            // The whole file picks the 32-bit image with alpha for 32 pixels, as in
            // programImageChoice.
            QVERIFY(samePicture(whole.image32, pictureOf(withAlpha)));
        }
        // At least one prefix must give an icon; otherwise the size checks in the loop never ran.
        QVERIFY(iconsSeen > 0);
    }
};

KELVARO_TEST_MAIN(TestIconExtractor)
#include "tst_iconextractor.moc"

// On a screen of 200 % (the device pixel ratio 2) the game list draws each icon from
// the larger images of the same icon: the 16- and 32-pixel choices stay, and each is
// drawn with twice the pixels, sharp, where the file holds them.

#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/StockIcons.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "platform/IconExtractor.h"
#include "support/IconFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace IconFixtures;

namespace {

Image image(int side, QColor color, bool png = false)
{
    Image i;
    i.width = i.height = side;
    i.bitCount = 32;
    i.color = color;
    i.png = png;
    return i;
}

const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

// The pixels of the picture in the colour.
int pixelsOf(const QImage &picture, const QColor &colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += near(rgb.pixelColor(x, y), colour) ? 1 : 0;
    return count;
}

} // namespace

class TestDenseScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryIconsTakeTheLargerImages();
    void gameListDrawsThemSharp();
    void defaultCategoryPicture();

private:
    QTemporaryDir m_dir;
    IconExtractor m_extractor;
    TGameList m_list{u"Games"_s, QString(), u"Kelvaro.ini"_s};
};

void TestDenseScreen::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    // 16 red, 32 green, 64 blue, 256 yellow: which colour shows tells which was drawn.
    QVERIFY(writeFile(
        m_dir.filePath(u"game.ico"_s),
        icoFile({image(16, Red), image(32, Green), image(64, Blue), image(256, Yellow, true)})));
    // Only 16 and 32: nothing sharper to take.
    QVERIFY(writeFile(m_dir.filePath(u"old.ico"_s), icoFile({image(16, Red), image(32, Green)})));
    IconContext context;
    context.currentDir = m_dir.path();
    context.source = &m_extractor;
    for (const QString &icon : {u"game.ico"_s, u"old.ico"_s}) {
        auto game = std::make_unique<TGame>(icon, u"game.exe"_s, QString(), QString(), icon);
        LoadEntryIcons(icon, game->SmallIcon, game->LargeIcon, context);
        m_list.Add(std::move(game));
    }
}

void TestDenseScreen::entryIconsTakeTheLargerImages()
{
    const TGame &game = *static_cast<TGame *>(m_list.Items(0));
    const QImage &large = game.LargeIcon.image();
    const QImage &small = game.SmallIcon.image();
    QCOMPARE(large.size(), QSize(64, 64));
    QCOMPARE(large.deviceIndependentSize(), QSizeF(32, 32));
    QVERIFY(near(large.pixelColor(32, 32), Blue));
    QCOMPARE(small.size(), QSize(32, 32));
    QCOMPARE(small.deviceIndependentSize(), QSizeF(16, 16));
    QVERIFY(near(small.pixelColor(16, 16), Green));

    // Without larger images the rule's image is taken, drawn at the same size.
    const TGame &old = *static_cast<TGame *>(m_list.Items(1));
    QCOMPARE(old.LargeIcon.image().deviceIndependentSize(), QSizeF(32, 32));
    QVERIFY(near(old.LargeIcon.image().pixelColor(32, 32), Green));
}

void TestDenseScreen::gameListDrawsThemSharp()
{
    TGameListView view;
    view.resize(300, 200);
    view.setList(&m_list);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    TGameListModel *model = view.model();
    const QIcon icon = model->data(model->index(0, 0), Qt::DecorationRole).value<QIcon>();
    QCOMPARE(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
    QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));

    // As drawn: in the icons view a 64-pixel blue square, the 64-pixel image itself
    // (the 32-pixel green one blown up would show green); in the list view a 32-pixel
    // green square, the 32-pixel image (not the red 16 blown up).
    struct Case
    {
        int mode;
        QColor colour;
        int side;
    };
    for (const Case &c :
         {Case{TGameListView::IconsMode, Blue, 64}, Case{TGameListView::ListMode, Green, 32}}) {
        view.setViewMode(c.mode);
        QAbstractItemView *items = view.activeView();
        const QRect row = items->visualRect(model->index(0, 0));
        const QImage drawn = items->viewport()->grab(row).toImage();
        QCOMPARE(drawn.devicePixelRatio(), 2.0);
        const int expected = (c.side - 2) * (c.side - 2); // the fixture's corner pixels aside
        QVERIFY2(
            pixelsOf(drawn, c.colour) >= expected,
            qPrintable(
                u"mode %1: %2 of %3"_s.arg(c.mode).arg(pixelsOf(drawn, c.colour)).arg(expected)));
    }
}

void TestDenseScreen::defaultCategoryPicture()
{
    const QImage folder = DefaultCategoryIcon(16, 2.0);
    QCOMPARE(folder.size(), QSize(32, 32));
    QCOMPARE(folder.deviceIndependentSize(), QSizeF(16, 16));
    QCOMPARE(DefaultCategoryIcon(16).size(), QSize(16, 16));
    TGameList category(u"Shooters"_s, DefaultCategoryIconLocation.toString(), u"Shooters.ini"_s);
    LoadEntryIcons(category.IconLocation, category.SmallIcon, category.LargeIcon, IconContext());
    QCOMPARE(category.SmallIcon.image().size(), QSize(32, 32));
    QCOMPARE(category.LargeIcon.image().size(), QSize(64, 64));
}

int main(int argc, char *argv[])
{
    // A screen of 200 %, as a desktop set to that scale gives it.
    qputenv("QT_SCALE_FACTOR", "2");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestDenseScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_densescreen.moc"

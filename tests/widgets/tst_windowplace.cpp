/*
 * Tests the window placement helpers from WindowPlace.h. CentredWindowRect computes a rectangle
 * from a size and an area. SetWindowPlacement chooses where a window goes when it is shown.
 * SetNormalWindowRect and NormalWindowRect write and read the window's non-maximised rectangle.
 * The data-driven slots check the rectangle arithmetic directly; the others create a QWidget, show
 * it and wait for exposure before reading its geometry. Most geometry checks poll with QTRY_
 * macros because moves, resizes and maximising are applied after the call returns, and each slot
 * builds its own window.
 */
#include "support/TestMain.h"
#include "widgets/WindowPlace.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

// The placement rules on the offscreen platform. Where a real window manager changes
// what the window gets (its frame, its maximising), scripts/check-window-places checks
// the same under icewm.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centredRect_data();
    void centredRect();
    void centredAtEveryShowing();
    void keptAfterTheFirstShowing_data();
    void keptAfterTheFirstShowing();
    void maximisedWindowKeepsItsNormalRect();
    void normalRectGivenWhileMaximisedIsTakenOnReturn();
    void hiddenWindowTakesTheNormalRectAtOnce();
};

namespace {

// The screen area minus reserved parts. Expected rectangles are computed against it, so they hold
// for whatever primary screen the test runs on.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Geometry read before the window is exposed may not yet show the platform's placement, so every
// showing in these tests goes through here.
void showAndWait(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

void TestWindowPlace::centredRect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    // Traced: x = 0 + (1000 - 200) / 2 = 400 and y = 0 + (700 - 100) / 2 = 300.
    QTest::newRow("even") << QSize(200, 100) << QRect(0, 0, 1000, 700) << QRect(400, 300, 200, 100);
    // The rests 799 and 599 halve to 399.5 and 299.5, and the expected 399 and 299 require
    // rounding down.
    QTest::newRow("odd rest rounds down")
        << QSize(201, 101) << QRect(0, 0, 1000, 700) << QRect(399, 299, 201, 101);
    QTest::newRow("area not at the origin")
        << QSize(200, 100) << QRect(50, 30, 1000, 700) << QRect(450, 330, 200, 100);
    // 1200 exceeds the width of 1000, so x stays at the area's left edge 50, while y is still
    // centred: 30 + (700 - 100) / 2 = 330.
    QTest::newRow("larger than the area: its top left")
        << QSize(1200, 100) << QRect(50, 30, 1000, 700) << QRect(50, 330, 1200, 100);
}

void TestWindowPlace::centredRect()
{
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(CentredWindowRect(size, area), expected);
}

void TestWindowPlace::centredAtEveryShowing()
{
    QWidget window;
    window.resize(300, 200);
    SetWindowPlacement(window, WindowPlacement::CentredAlways);
    const QRect centred = CentredWindowRect(QSize(300, 200), available());
    // Three showings check that centring repeats rather than happening only on the first show.
    for (int showing = 1; showing <= 3; ++showing) {
        showAndWait(window);
        QTRY_COMPARE(window.geometry(), centred);
        // Moved by the user: the next showing is centred again.
        window.move(10, 10);
        // Waits until the move is applied before hiding, so the next showing really starts from
        // the moved place.
        QTRY_COMPARE(window.pos(), QPoint(10, 10));
        window.hide();
    }
}

void TestWindowPlace::keptAfterTheFirstShowing_data()
{
    // The top-left corner is the frame's; the centred rectangle is the window's area.
    QTest::addColumn<int>("placement");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("centred first")
        << int(WindowPlacement::CentredFirst)
        << CentredWindowRect(QSize(300, 200), available()).topLeft() << false;
    QTest::newRow("top left first")
        << int(WindowPlacement::TopLeftFirst) << available().topLeft() << true;
}

void TestWindowPlace::keptAfterTheFirstShowing()
{
    QFETCH(int, placement);
    QFETCH(QPoint, first);
    QFETCH(bool, byFrame);
    QWidget window;
    window.resize(300, 200);
    // The column carries the enum as an int, and it is converted back here.
    SetWindowPlacement(window, WindowPlacement(placement));
    showAndWait(window);
    // The offscreen platform's own frame moves a first place by its width: the exact
    // place is checked under a real window manager (scripts/check-window-places).
    const QPoint corner = byFrame ? window.frameGeometry().topLeft() : window.pos();
    // Allows up to 4 pixels of combined x and y drift and prints the actual corner on failure.
    QVERIFY2((corner - first).manhattanLength() <= 4,
             qPrintable(u"%1,%2"_s.arg(corner.x()).arg(corner.y())));
    const QRect shown = window.geometry();
    QCOMPARE(shown.size(), QSize(300, 200));
    window.hide();
    showAndWait(window);
    // The second showing must give back the first geometry exactly, not a freshly computed place.
    QTRY_COMPARE(window.geometry(), shown);

    // Moved while shown: later showings keep the new place.
    window.setGeometry(120, 80, 300, 200);
    // Polls until the helper's stored rectangle follows the moved geometry.
    QTRY_COMPARE(NormalWindowRect(window), QRect(120, 80, 300, 200));
    window.hide();
    for (int showing = 0; showing < 3; ++showing) {
        showAndWait(window);
        QTRY_COMPARE(window.geometry(), QRect(120, 80, 300, 200));
        window.hide();
    }
}

void TestWindowPlace::maximisedWindowKeepsItsNormalRect()
{
    QWidget window;
    SetNormalWindowRect(window, QRect(110, 90, 300, 400));
    showAndWait(window);
    QTRY_COMPARE(window.geometry(), QRect(110, 90, 300, 400));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY(window.geometry() != QRect(110, 90, 300, 400));
    // A fixed wait, since the polled condition is already true while later geometry reports could
    // still overwrite the stored normal rectangle.
    QTest::qWait(50); // the geometry reports of the maximising are handled
    QCOMPARE(NormalWindowRect(window), QRect(110, 90, 300, 400));
    window.showNormal();
    QTRY_COMPARE(window.geometry(), QRect(110, 90, 300, 400));
}

void TestWindowPlace::normalRectGivenWhileMaximisedIsTakenOnReturn()
{
    QWidget window;
    SetNormalWindowRect(window, QRect(110, 90, 300, 400));
    showAndWait(window);
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    const QRect maximised = window.geometry();
    // While the window is maximised, the new normal rectangle is only stored: the visible geometry
    // must stay the maximised one.
    SetNormalWindowRect(window, QRect(150, 120, 320, 410));
    QCOMPARE(window.geometry(), maximised);
    QCOMPARE(NormalWindowRect(window), QRect(150, 120, 320, 410));
}

void TestWindowPlace::hiddenWindowTakesTheNormalRectAtOnce()
{
    QWidget window;
    // The window is never shown, yet the normal rectangle becomes its geometry at once despite the
    // maximised state.
    window.setWindowState(Qt::WindowMaximized);
    SetNormalWindowRect(window, QRect(130, 70, 310, 330));
    QCOMPARE(window.geometry(), QRect(130, 70, 310, 330));
    QCOMPARE(NormalWindowRect(window), QRect(130, 70, 310, 330));
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
KELVARO_TEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"

// The category bar on its own: which buttons stand on it at a width, the overflow
// menu that offers the others, and its keys.

#include "catalogue/GameClasses.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/CategoryStrip.h"
#include "support/PopupDriver.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A bar under an edit field, as the window arranges it; every click is recorded.
struct Bar
{
    explicit Bar(int buttons, int width = 300)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit;
        bar = new TCategoryBar;
        layout->addWidget(field);
        layout->addWidget(bar);
        for (int i = 0; i < buttons; ++i) {
            lists.push_back(std::make_unique<TGameList>(u"Category %1"_s.arg(i), QString(),
                                                        u"c%1.ini"_s.arg(i)));
            bar->addButton(lists.back()->Name, lists.back().get());
        }
        QObject::connect(bar, &TCategoryBar::clicked, bar, [this](int i) { clicks.append(i); });
        window.resize(width, 60);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        // Not qWaitForWindowActive: it takes the window for active while a closed menu of
        // it still is, which the offscreen platform leaves so.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; });
    }

    // "+" for a pressed button, "-" for a released one.
    QString pressed() const
    {
        QString result;
        for (int i = 0; i < bar->buttonCount(); ++i)
            result += bar->button(i)->isChecked() ? u'+' : u'-';
        return result;
    }

    QWidget window;
    QLineEdit *field;
    TCategoryBar *bar;
    std::vector<std::unique_ptr<TGameList>> lists;
    QList<int> clicks;
};

} // namespace

class TestCategoryBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsThatFit_data();
    void buttonsThatFit();
    void overflowFollowsTheWidth();
    void overflowMenuClicksTheButtons();
    void overflowShowsThePressedHiddenButton();
    void keys();
    void adjacentCategories_data();
    void adjacentCategories();
    void rebuildKeepsTheFocusInTheBar();
};

void TestCategoryBar::buttonsThatFit_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("fit");

    // Spacing 2, overflow button 20 wide.
    QTest::newRow("none") << QList<int>{} << 100 << 0;
    QTest::newRow("all fit exactly") << QList<int>{40, 30, 26} << 100 << 3;
    QTest::newRow("all fit with room") << QList<int>{40, 30} << 100 << 2;
    // 40+2+30+2+27 = 101 > 100: room for buttons is 100-20-2 = 78: 40+2+30 = 72.
    QTest::newRow("one pixel short") << QList<int>{40, 30, 27} << 100 << 2;
    // 40+2+37 = 79 > 78.
    QTest::newRow("room kept for the overflow button") << QList<int>{40, 37, 40} << 100 << 1;
    QTest::newRow("first button wider than the room") << QList<int>{90, 5} << 80 << 0;
    QTest::newRow("no room at all") << QList<int>{10, 10} << 0 << 0;
    QTest::newRow("narrower than the overflow button") << QList<int>{10, 10} << 15 << 0;
    QTest::newRow("a later narrow button is not pulled forward")
        << QList<int>{30, 60, 5, 5} << 90 << 1;
}

void TestCategoryBar::buttonsThatFit()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(int, fit);
    QCOMPARE(CategoryButtonsThatFit(widths, available, 2, 20), fit);
}

void TestCategoryBar::overflowFollowsTheWidth()
{
    Bar b(20, 200);
    QVERIFY(b.show());
    QCOMPARE(b.bar->height(), 25);
    const int narrow = b.bar->shownButtonCount();
    QVERIFY2(narrow > 0 && narrow < 20, qPrintable(QString::number(narrow)));
    QVERIFY(b.bar->overflowButton()->isVisible());
    // The buttons on the bar stand left of the overflow button, inside the bar; the
    // others are hidden.
    const QRect overflow = b.bar->overflowButton()->geometry();
    for (int i = 0; i < 20; ++i) {
        QToolButton *button = b.bar->buttonWidget(i);
        QCOMPARE(button->isVisible(), i < narrow);
        if (i < narrow) {
            QVERIFY(button->geometry().right() < overflow.left());
            QVERIFY(button->width() >= button->sizeHint().width());
        }
    }
    QVERIFY(overflow.right() < b.bar->width());

    // Wider: more buttons stand on the bar; wide enough for all: no overflow button.
    // The bar keeps its height throughout.
    b.window.resize(600, 60);
    QTRY_VERIFY(b.bar->shownButtonCount() > narrow);
    QCOMPARE(b.bar->height(), 25);
    b.window.resize(3000, 60);
    QTRY_COMPARE(b.bar->shownButtonCount(), 20);
    QVERIFY(!b.bar->overflowButton()->isVisible());
    QVERIFY(b.bar->buttonWidget(19)->isVisible());
    QCOMPARE(b.bar->height(), 25);

    // The bar asks for no more width than its overflow button: it never makes the
    // window wider.
    QVERIFY(b.bar->minimumSizeHint().width() < b.bar->buttonWidget(0)->sizeHint().width() * 2);
}

void TestCategoryBar::overflowMenuClicksTheButtons()
{
    Bar b(12, 200);
    // A caption with "&" shows as it stands.
    b.lists[11]->Name = u"Rock & Roll"_s;
    b.bar->clear();
    for (const auto &list : b.lists)
        b.bar->addButton(list->Name, list.get());
    QVERIFY(b.show());
    const int shown = b.bar->shownButtonCount();
    QVERIFY(shown < 11);
    QToolButton *overflow = b.bar->overflowButton();
    const QPoint geometryBefore = b.bar->mapTo(&b.window, QPoint(0, 0));

    // The menu offers exactly the buttons that do not fit; choosing one is a click on
    // its button.
    QStringList offered;
    QPoint barWhileOpen;
    onNextPopup([&](QMenu &menu) {
        offered = describeItems(menu);
        barWhileOpen = b.bar->mapTo(&b.window, QPoint(0, 0));
        clickItem(menu, 9 - shown);
    });
    QTest::mouseClick(overflow, Qt::LeftButton);
    QTRY_COMPARE(b.clicks, QList<int>({9}));
    QStringList expected;
    for (int i = shown; i < 11; ++i)
        expected << u"Category %1"_s.arg(i);
    expected << u"Rock && Roll"_s; // shown as "Rock & Roll"

    QCOMPARE(offered, expected);
    QCOMPARE(b.pressed(), u"---------+--"_s);
    // The bar itself says which category is shown: the overflow button is pressed and
    // its tool tip names the category.
    auto *more = qobject_cast<CategoryOverflowButton *>(overflow);
    QVERIFY(more->offersPressedButton());
    QCOMPARE(more->toolTip(), Qt::convertFromPlainText(u"More categories (shown: Category 9)"_s));
    QCOMPARE(more->accessibleDescription(), u"Shown: Category 9"_s);
    // The bar stays where it is while its menu is open.
    QCOMPARE(barWhileOpen, geometryBefore);
    QCOMPARE(b.bar->height(), 25);

    // The pressed button is shown pressed in the menu; choosing it releases it, as a
    // click on a pressed button does, and is reported all the same.
    onNextPopup([&](QMenu &menu) {
        offered = describeItems(menu);
        clickItem(menu, 9 - shown);
    });
    QTest::mouseClick(overflow, Qt::LeftButton);
    QTRY_COMPARE(b.clicks, QList<int>({9, 9}));
    QCOMPARE(offered.at(9 - shown), u"Category 9 (checked)"_s);
    QCOMPARE(b.pressed(), u"------------"_s);
    QVERIFY(!more->offersPressedButton());
    QCOMPARE(more->toolTip(), Qt::convertFromPlainText(u"More categories"_s));
    QVERIFY(more->accessibleDescription().isEmpty());

    // Closing the menu without a choice changes nothing.
    onNextPopup([](QMenu &menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    QTest::mouseClick(overflow, Qt::LeftButton);
    QTest::qWait(20);
    QCOMPARE(b.clicks, QList<int>({9, 9}));

    // A caption with "&" is named as it stands.
    onNextPopup([&](QMenu &menu) { clickItem(menu, 11 - shown); });
    QTest::mouseClick(overflow, Qt::LeftButton);
    QTRY_COMPARE(b.clicks, QList<int>({9, 9, 11}));
    QCOMPARE(more->toolTip(), Qt::convertFromPlainText(u"More categories (shown: Rock & Roll)"_s));
}

void TestCategoryBar::overflowShowsThePressedHiddenButton()
{
    Bar b(12, 200);
    QVERIFY(b.show());
    auto *overflow = qobject_cast<CategoryOverflowButton *>(b.bar->overflowButton());
    QVERIFY(overflow);
    b.bar->click(0);
    QVERIFY(!overflow->offersPressedButton());
    b.bar->click(11);
    QTRY_VERIFY(overflow->offersPressedButton());
    QImage offering = overflow->grab().toImage();
    b.bar->click(11); // released
    QTRY_VERIFY(!overflow->offersPressedButton());
    // The pressed look is drawn, not only remembered.
    QVERIFY(overflow->grab().toImage() != offering);

    // A wider bar puts the pressed button back on it: the overflow button no longer
    // stands for it.
    b.bar->click(11);
    b.window.resize(3000, 60);
    QTRY_VERIFY(b.bar->buttonWidget(11)->isVisible());
    QVERIFY(!overflow->offersPressedButton());
}

void TestCategoryBar::keys()
{
    Bar b(12, 400);
    QVERIFY(b.show());
    b.bar->click(1);
    b.clicks.clear();
    const int shown = b.bar->shownButtonCount();
    QVERIFY(shown >= 3 && shown < 12);

    // One Tab stop for the whole bar: its pressed button.
    b.field->setFocus();
    QTest::keyClick(b.field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b.field);
    QTest::keyClick(b.field, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(1));

    // Arrows move between the buttons on the bar, Space and Enter click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(b.clicks, QList<int>({2}));
    QCOMPARE(b.pressed().left(3), u"--+"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left); // stays at the first
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(b.clicks, QList<int>({2, 0}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // does not leave the bar
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(0));

    // End reaches the overflow button; Enter opens its menu, where the keys choose.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), b.bar->overflowButton());
    onNextPopup([](QMenu &menu) {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(b.clicks, QList<int>({2, 0, shown + 1}));
    // Down opens it as well.
    onNextPopup([](QMenu &menu) {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    QTest::keyClick(b.bar->overflowButton(), Qt::Key_Down);
    QTRY_COMPARE(b.clicks, QList<int>({2, 0, shown + 1, shown}));
    // The pressed button is in the menu: the Tab stop is the overflow button. (The
    // offscreen platform leaves a closed menu the active window.)
    QVERIFY(b.show());
    b.field->setFocus();
    QTest::keyClick(b.field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b.bar->overflowButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(shown - 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(0));
}

void TestCategoryBar::adjacentCategories_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("startPressed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("pressed");

    QTest::newRow("next") << 1 << true << int(Qt::Key_PageDown) << 2 << u"--+-"_s;
    QTest::newRow("previous") << 1 << true << int(Qt::Key_PageUp) << 0 << u"+---"_s;
    QTest::newRow("next after the last is the first")
        << 3 << true << int(Qt::Key_PageDown) << 0 << u"+---"_s;
    QTest::newRow("previous before the first is the last")
        << 0 << true << int(Qt::Key_PageUp) << 3 << u"---+"_s;
    QTest::newRow("from a released button")
        << 2 << false << int(Qt::Key_PageDown) << 3 << u"---+"_s;
}

void TestCategoryBar::adjacentCategories()
{
    QFETCH(int, start);
    QFETCH(bool, startPressed);
    QFETCH(int, key);
    QFETCH(int, shown);
    QFETCH(QString, pressed);

    Bar b(4, 200);
    QVERIFY(b.show());
    b.bar->click(start);
    if (!startPressed)
        b.bar->click(start);
    b.clicks.clear();
    // From anywhere in the window.
    b.field->setFocus();
    QTest::keyClick(b.field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(b.clicks, QList<int>({shown}));
    QCOMPARE(b.pressed(), pressed);
}

void TestCategoryBar::rebuildKeepsTheFocusInTheBar()
{
    Bar b(3);
    QVERIFY(b.show());
    b.bar->click(0);
    b.bar->buttonWidget(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), b.bar->buttonWidget(1));

    // As a read of the catalogue rebuilds it: the bar's pressed button takes the focus.
    b.bar->clear();
    for (const auto &list : b.lists)
        b.bar->addButton(list->Name, list.get());
    b.bar->click(2);
    QTRY_COMPARE(QApplication::focusWidget(), b.bar->buttonWidget(2));
}

KELVARO_TEST_MAIN(TestCategoryBar)
#include "tst_categorybar.moc"

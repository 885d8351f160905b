// A label narrower than its text: "…" at the end, the whole text in its tool tip.

#include "support/TestMain.h"
#include "widgets/ElidedLabel.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

class TestElidedLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesWayWithAnEllipsis();
};

void TestElidedLabel::givesWayWithAnEllipsis()
{
    const QString text = u"Version 4.3.6"_s;
    ElidedLabel label(text);
    QLabel plain(text);
    QLabel cut(label.fontMetrics().elidedText(text, Qt::ElideRight, 40));
    for (QLabel *l : {static_cast<QLabel *>(&label), &plain, &cut}) {
        l->setContentsMargins(2, 0, 2, 0);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // It asks for the room of its text and needs only the room of the ellipsis.
    QCOMPARE(label.sizeHint(), plain.sizeHint());
    QVERIFY(label.minimumSizeHint().width() < label.fontMetrics().horizontalAdvance(u"Ver"_s));

    // Wide enough: drawn as a plain label; no tool tip.
    label.resize(label.sizeHint());
    plain.resize(label.size());
    QVERIFY(!label.isElided());
    QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QHelpEvent wide(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&label, &wide);
    QVERIFY(!QToolTip::isVisible());

    // Narrower: the start of the text and "…", the text itself unchanged; its tool
    // tip shows the whole text.
    label.resize(44, label.height());
    cut.resize(label.size());
    QVERIFY(label.isElided());
    QCOMPARE(label.text(), text);
    QCOMPARE(label.grab().toImage(), cut.grab().toImage());
    QHelpEvent narrow(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&label, &narrow);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    QToolTip::hideText();
}

KELVARO_TEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"

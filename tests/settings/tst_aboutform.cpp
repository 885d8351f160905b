#include "mainwindow/KVMainUnit.h"
#include "settings/KVAboutUnit.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"
#include "widgets/LinkLabel.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestAboutForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionLineFromTheMainWindow();
    void window();
    void links_data();
    void links();
    void linksReadOnADarkSkin();
    void otherLabelsDoNothing();
    void enterClosesEscDoesNot();
};

// The version line shows what the main window read from the program's version: the
// version without its last part, and the last part as the build.
void TestAboutForm::versionLineFromTheMainWindow()
{
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm main(prompter, launcher, TKVMainForm::Setup{dir.path() + u'/', std::nullopt});
    TKVAboutForm about(prompter, launcher, main.VersionText, main.BuildText);
    QCOMPARE(about.VersionLabel->text(), u"Version 4.3.6 (Build: 35)"_s);

    TKVAboutForm other(prompter, launcher, u"10.0.1"_s, u"7"_s);
    QCOMPARE(other.VersionLabel->text(), u"Version 10.0.1 (Build: 7)"_s);
}

void TestAboutForm::window()
{
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVAboutForm about(prompter, launcher, u"4.3.6"_s, u"35"_s);
    QCOMPARE(about.objectName(), u"KVAboutForm"_s);
    QCOMPARE(about.windowTitle(), u"About Kelvaro"_s);
    QVERIFY(about.isModal());
    QCOMPARE(about.minimumSize(), QSize(262, 271));
    QCOMPARE(about.maximumSize(), QSize(262, 271));
    QVERIFY(!about.windowIcon().isNull());
    QCOMPARE(about.AboutPanel->size(), QSize(249, 225));

    QCOMPARE(about.KVLabel->text(), u"Kelvaro"_s);
    QVERIFY(about.KVLabel->font().bold());
    QCOMPARE(about.KVLabel->font().pixelSize(), 27);
    QCOMPARE(about.UsesLabel->text(), u"Uses:"_s);
    QVERIFY(!about.AuthorLabel->text().isEmpty());
    // Qt first: the interface is built with it.
    QVERIFY(about.QtLabel->text().startsWith(u"Qt"_s));
    QCOMPARE(about.CloseButton->text(), u"Close"_s);
    QVERIFY(about.CloseButton->isDefault());

    // Every label fits the panel: nothing is cut off.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (const QLabel *label : about.AboutPanel->findChildren<QLabel *>()) {
        QVERIFY2(label->geometry().right() < about.AboutPanel->width(),
                 qPrintable(label->objectName()));
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
}

void TestAboutForm::links_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    QTest::newRow("Qt") << u"QtURLLabel"_s << u"https://www.qt.io/"_s;
    QTest::newRow("Qt SVG") << u"QtSvgURLLabel"_s << u"https://doc.qt.io/qt-6/qtsvg-index.html"_s;
    QTest::newRow("HarfBuzz") << u"HarfBuzzURLLabel"_s << u"https://harfbuzz.github.io/"_s;
}

// An address label shows its address in blue, underlined while the mouse is over it,
// and a click opens it with "open", no parameters and no directory, in a normal window.
void TestAboutForm::links()
{
    QFETCH(QString, label);
    QFETCH(QString, address);
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVAboutForm about(prompter, launcher, u"4.3.6"_s, u"35"_s);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *link = about.findChild<TLinkLabel *>(label);
    QVERIFY(link);
    QCOMPARE(link->text(), address);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(!link->font().underline());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());

    QTest::mouseClick(link, Qt::LeftButton);
    // A press outside the label that ends on it is no click.
    QTest::mouseClick(link, Qt::RightButton);
    QCOMPARE(launcher.records.size(), 1);
    const FakeShellLauncher::Record &r = launcher.records.first();
    QCOMPARE(r.owner, u"KVAboutForm"_s);
    QCOMPARE(r.verb, u"open"_s);
    QCOMPARE(r.file, address);
    QCOMPARE(r.parameters, std::nullopt);
    QCOMPARE(r.directory, std::nullopt);
    QCOMPARE(r.showCommand, ShellLauncher::ShowNormal);
    QVERIFY(about.isVisible());
    QVERIFY(prompter.records.isEmpty());
}

// On a dark background blue would not read: the links take the palette's link colour
// there, and turn blue again when the background is light again.
void TestAboutForm::linksReadOnADarkSkin()
{
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVAboutForm about(prompter, launcher, u"4.3.6"_s, u"35"_s);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The window's palette stands for the skin's: an application palette reaches the
    // widgets only once the event loop runs.
    const QPalette light = about.palette();
    auto *link = about.findChild<TLinkLabel *>(u"QtURLLabel"_s);
    QVERIFY(link);

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x1b, 0x24, 0x33));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe6, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x5f, 0xd0, 0xe0));
    about.setPalette(dark);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0x5f, 0xd0, 0xe0));

    about.setPalette(light);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

void TestAboutForm::otherLabelsDoNothing()
{
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVAboutForm about(prompter, launcher, u"4.3.6"_s, u"35"_s);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (QLabel *label : {about.KVLabel, about.VersionLabel, about.AuthorLabel, about.UsesLabel,
                          about.QtLabel, about.QtSvgLabel, about.HarfBuzzLabel})
        QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(launcher.records.isEmpty());
    QVERIFY(about.isVisible());
}

void TestAboutForm::enterClosesEscDoesNot()
{
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVAboutForm about(prompter, launcher, u"4.3.6"_s, u"35"_s);
    about.open();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.isVisible());

    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));

    // Shown again, "Close" closes it as well.
    about.open();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.CloseButton, Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

KELVARO_TEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"

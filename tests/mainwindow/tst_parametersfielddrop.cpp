// Files dropped onto the parameters fields of the main window and of the
// notification-area menu.
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/ParametersFieldDrop.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct Harness
{
    Harness() : form(prompter, launcher, TKVMainForm::Setup{u"/nowhere/"_s, std::nullopt}) {}

    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm form;
};

// What a drag offers: "urls" (each a URL), "text", and the actions the source allows.
std::unique_ptr<QMimeData> dragData(const QStringList &urls, const QString &text = {})
{
    auto data = std::make_unique<QMimeData>();
    if (!urls.isEmpty()) {
        QList<QUrl> list;
        for (const QString &url : urls)
            list.append(QUrl(url));
        data->setUrls(list);
    }
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

// A point of the field that a drop at would put the text at `position`.
QPoint pointAt(QLineEdit &field, int position)
{
    const int y = field.height() / 2;
    for (int x = 0; x < field.width(); ++x) {
        if (field.cursorPositionAt(QPoint(x, y)) == position)
            return {x, y};
    }
    return {-1, -1};
}

struct DropOutcome
{
    bool enterAccepted = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// A drag entering the field at `point`, moving and dropping there.
DropOutcome dragAndDrop(QLineEdit &field, const QMimeData &data, Qt::DropActions offered,
                        QPoint point)
{
    DropOutcome outcome;
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(&field, &enter);
    outcome.enterAccepted = enter.isAccepted();
    outcome.enterAction = enter.dropAction();
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QCoreApplication::sendEvent(&field, &move);
    if (move.isAccepted() != outcome.enterAccepted)
        outcome.enterAccepted = false;
    QDropEvent drop(QPointF(point), offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(&field, &drop);
    outcome.dropAccepted = drop.isAccepted();
    outcome.dropAction = drop.dropAction();
    return outcome;
}

} // namespace

class TestParametersFieldDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void droppedPathsText_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("text");
        QTest::newRow("one path") << QStringList{u"/games/save.dat"_s} << u"/games/save.dat"_s;
        QTest::newRow("a blank: quoted")
            << QStringList{u"/my games/save 1.dat"_s} << u"\"/my games/save 1.dat\""_s;
        QTest::newRow("a tab: quoted") << QStringList{u"/a\tb"_s} << u"\"/a\tb\""_s;
        QTest::newRow("several, one blank apart")
            << QStringList{u"/a"_s, u"/b c"_s, u"/d"_s} << u"/a \"/b c\" /d"_s;
        QTest::newRow("quotes and dollars stay as they are")
            << QStringList{u"/x/$HOME's"_s} << u"/x/$HOME's"_s;
    }

    void droppedPathsText()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, text);
        QCOMPARE(DroppedPathsText(paths), text);
    }

    // A local file dropped into the middle of the text lands where it was dropped, as
    // a copy, on both fields; the source offering a move too changes nothing.
    void localFilesInsertTheirPaths_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("main window") << u"GameParametersEdit"_s;
        QTest::newRow("notification-area menu") << u"TrayParametersField"_s;
    }

    void localFilesInsertTheirPaths()
    {
        QFETCH(QString, field);
        Harness h;
        auto *edit = h.form.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->resize(400, edit->sizeHint().height());
        edit->setText(u"-load -fast"_s);
        edit->setCursorPosition(edit->text().size());

        // As a file manager drags it: the address as text too.
        const auto data = dragData({u"file:///home/u/My%20Saves/slot%201.sav"_s},
                                   u"file:///home/u/My%20Saves/slot%201.sav"_s);
        const QPoint point = pointAt(*edit, 6);
        QVERIFY(point.x() >= 0);
        const DropOutcome outcome =
            dragAndDrop(*edit, *data, Qt::CopyAction | Qt::MoveAction, point);
        QVERIFY(outcome.enterAccepted);
        QCOMPARE(outcome.enterAction, Qt::CopyAction);
        QVERIFY(outcome.dropAccepted);
        QCOMPARE(outcome.dropAction, Qt::CopyAction);
        QCOMPARE(edit->text(), u"-load \"/home/u/My Saves/slot 1.sav\"-fast"_s);
        QCOMPARE(edit->cursorPosition(), 6 + 29);

        // Two files at the end.
        const auto two = dragData({u"file:///a.cfg"_s, u"file:///b.cfg"_s});
        QVERIFY(
            dragAndDrop(*edit, *two, Qt::CopyAction, QPoint(edit->width() - 2, 5)).dropAccepted);
        QVERIFY(edit->text().endsWith(u"-fast/a.cfg /b.cfg"_s));
    }

    // Anything but local files is refused, and the field keeps its text.
    void otherDropsAreRefused_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::newRow("plain text")
            << QStringList() << u"-cheat"_s << Qt::DropActions(Qt::CopyAction | Qt::MoveAction);
        QTest::newRow("web address")
            << QStringList{u"https://example.org/x"_s} << u""_s << Qt::DropActions(Qt::CopyAction);
        QTest::newRow("a file and a web address")
            << QStringList{u"file:///a"_s, u"https://example.org/x"_s} << u""_s
            << Qt::DropActions(Qt::CopyAction);
        QTest::newRow("a file offered for moving only")
            << QStringList{u"file:///a"_s} << u""_s << Qt::DropActions(Qt::MoveAction);
    }

    void otherDropsAreRefused()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(Qt::DropActions, offered);
        Harness h;
        QLineEdit *edit = h.form.GameParametersEdit;
        edit->resize(400, edit->sizeHint().height());
        edit->setText(u"-x"_s);
        const auto data = dragData(urls, text);
        const DropOutcome outcome = dragAndDrop(*edit, *data, offered, QPoint(5, 5));
        QVERIFY(!outcome.enterAccepted);
        QVERIFY(!outcome.dropAccepted);
        QCOMPARE(edit->text(), u"-x"_s);
    }
};

KELVARO_TEST_MAIN(TestParametersFieldDrop)
#include "tst_parametersfielddrop.moc"

/*
 * Tests the widget prompter by letting it open real modal message boxes and file dialogs. Timer
 * callbacks answer them, running inside each dialog's own event loop. Each callback finds the
 * dialog through the active modal widget and records what it showed. It then clicks or keys an
 * answer, so the blocking prompter call returns and the test can compare the record. The pure
 * helpers displayText, defaultSuffix, tabbedText and errorBoxOwner are checked directly with data
 * rows. The last tests check that RunGuarded and Guarded turn thrown errors into error prompts
 * recorded by FakePrompter.
 */
#include "support/FakePrompter.h"
#include "support/TestMain.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WidgetPrompter.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Registers both enums as metatypes so data rows can carry them through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(Prompter::Icon)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// What a message box looked like when it came up.
struct Seen
{
    // Stays false when no box turned up before the retries ran out, so tests check it before
    // trusting the other fields.
    bool shown = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Default-constructed, so an empty flag set until a box is seen.
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
};

// Answers the next message box with `answer` (Escape: the key) and records it; looks again a little
// later when the box is not up yet.
void answerNextBox(Seen &seen, QMessageBox::StandardButton answer, int attempts = 200)
{
    // The first call waits 0 ms, so it runs as soon as the modal loop handles timers; each retry
    // waits 10 ms, so 200 attempts poll for about two seconds. The lambda holds seen by reference,
    // which is sound because the prompter call blocks until the box closes.
    QTimer::singleShot(attempts == 200 ? 0 : 10, [&seen, answer, attempts] {
        // qobject_cast yields null both when nothing modal is up and when the modal widget is not
        // a message box.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // At zero attempts the chain stops rescheduling and seen.shown stays false.
            if (attempts > 0)
                answerNextBox(seen, answer, attempts - 1);
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.buttons = box->standardButtons();
        // defaultButton returns a push button; standardButton maps it back to its enum, or
        // NoButton when none is default.
        seen.defaultButton = box->standardButton(box->defaultButton());
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        // Escape is not one of the box's buttons, so button(answer) would give null for it; it is
        // sent as a key press instead.
        if (answer == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
    });
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestWidgetPrompter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data();
    void message();
    void messageOwner();
    void question_data();
    void question();
    void standardErrorBox();
    void standardErrorBoxOwner_data();
    void standardErrorBoxOwner();
    void standardErrorBoxStandsOverTheActiveWindow();
    void displayText_data();
    void displayText();
    void defaultSuffix_data();
    void defaultSuffix();
    void saveDialog();
    void tabbedText_data();
    void tabbedText();
    void tabbedMessage();
    void longTextFitsTheScreen_data();
    void onlyKeysTypedInTheBoxAnswerIt_data();
    void onlyKeysTypedInTheBoxAnswerIt();
    void longTextFitsTheScreen();
    void guard_data();
    void guard();
    void guardedSlot();
};

void TestWidgetPrompter::message_data()
{
    QTest::addColumn<Prompter::Icon>("icon");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");

    QTest::newRow("no icon") << Prompter::Icon::None << QMessageBox::NoIcon;
    QTest::newRow("information") << Prompter::Icon::Information << QMessageBox::Information;
    QTest::newRow("warning") << Prompter::Icon::Warning << QMessageBox::Warning;
    QTest::newRow("critical") << Prompter::Icon::Critical << QMessageBox::Critical;
}

void TestWidgetPrompter::message()
{
    QFETCH(Prompter::Icon, icon);
    QFETCH(QMessageBox::Icon, shownIcon);
    WidgetPrompter prompter;
    Seen seen;
    answerNextBox(seen, QMessageBox::Ok);
    // The text mixes markup with a line feed followed by a carriage return, to check both the
    // plain text format and the merging of the break.
    prompter.message(nullptr, u"Instance control"_s, u"<b>Kelvaro</b> is\n\ralready running."_s,
                     icon);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, u"Instance control"_s);
    // Shown as written, never as markup, with the program's line break as one break.
    QCOMPARE(seen.text, u"<b>Kelvaro</b> is\nalready running."_s);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.icon, shownIcon);
}

void TestWidgetPrompter::messageOwner()
{
    WidgetPrompter prompter;
    QWidget owner;
    owner.setObjectName(u"KVMainForm"_s);

    // A hidden owner: the box stands on its own.
    Seen hidden;
    answerNextBox(hidden, QMessageBox::Ok);
    prompter.message(&owner, u"Error"_s, u"x"_s);
    QVERIFY(hidden.shown);
    // The owner has not been shown yet, so the test expects a box with no parent.
    QCOMPARE(hidden.parent, nullptr);

    // An owner on screen: the box is placed over it.
    owner.show();
    // Waits until the window system has exposed the owner, so it counts as on screen when the box
    // is raised.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen shown;
    answerNextBox(shown, QMessageBox::Ok);
    prompter.message(&owner, u"Error"_s, u"x"_s);
    QVERIFY(shown.shown);
    QCOMPARE(shown.parent, &owner);
}

void TestWidgetPrompter::question_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
    // Escape gives the same result as No.
    QTest::newRow("Escape key") << QMessageBox::Escape << false;
}

void TestWidgetPrompter::question()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, result);
    WidgetPrompter prompter;
    Seen seen;
    answerNextBox(seen, answer);
    // question returns true only for the Yes row.
    QCOMPARE(prompter.question(nullptr, u"Are you sure?"_s, u"Delete Doom?"_s), result);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, u"Are you sure?"_s);
    QCOMPARE(seen.text, u"Delete Doom?"_s);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.defaultButton, QMessageBox::Yes); // Enter answers Yes, Escape No
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
}

void TestWidgetPrompter::standardErrorBox()
{
    WidgetPrompter prompter;
    Seen seen;
    answerNextBox(seen, QMessageBox::Ok);
    // showError takes neither owner nor title; the test expects a fixed title and a Critical icon.
    prompter.showError(u"Could not write the file."_s);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, u"Kelvaro"_s);
    QCOMPARE(seen.text, u"Could not write the file."_s);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.icon, QMessageBox::Critical);
}

void TestWidgetPrompter::standardErrorBoxOwner_data()
{
    // "none" matches no object name, which leaves the active window null; the expected owner
    // "none" likewise stands for a null result.
    QTest::addColumn<QString>("active"); // the active window
    QTest::addColumn<bool>("mainWindowSet");
    QTest::addColumn<QString>("owner");

    QTest::newRow("a dialog is active") << u"dialog"_s << true << u"dialog"_s;
    QTest::newRow("the main window is active") << u"main"_s << true << u"main"_s;
    QTest::newRow("none is active") << u"none"_s << true << u"main"_s;
    // A menu closes before its command runs: a box over it would go with it.
    QTest::newRow("a pop-up menu") << u"popup"_s << true << u"main"_s;
    // This widget is never shown, so it stands for an active window that is no longer visible.
    QTest::newRow("a window that has been hidden") << u"hidden"_s << true << u"main"_s;
    QTest::newRow("none, and no main window yet") << u"none"_s << false << u"none"_s;
}

void TestWidgetPrompter::standardErrorBoxOwner()
{
    QFETCH(QString, active);
    QFETCH(bool, mainWindowSet);
    QFETCH(QString, owner);

    QWidget main;
    main.setObjectName(u"main"_s);
    QWidget dialog;
    dialog.setObjectName(u"dialog"_s);
    QWidget popup(nullptr, Qt::Popup);
    popup.setObjectName(u"popup"_s);
    QWidget hidden;
    hidden.setObjectName(u"hidden"_s);
    // hidden is left out of this loop so that it stays unshown.
    for (QWidget *window : {&main, &dialog, &popup}) {
        window->resize(100, 100);
        window->show();
    }
    QWidget *activeWindow = nullptr;
    for (QWidget *window : {&main, &dialog, &popup, &hidden}) {
        if (window->objectName() == active)
            activeWindow = window;
    }
    // errorBoxOwner is static and gets both windows as arguments, so this test needs no real
    // window activation.
    QWidget *chosen = WidgetPrompter::errorBoxOwner(activeWindow, mainWindowSet ? &main : nullptr);
    // Maps a null result to "none" so it can be compared with the row's string.
    QCOMPARE(chosen ? chosen->objectName() : u"none"_s, owner);
}

void TestWidgetPrompter::standardErrorBoxStandsOverTheActiveWindow()
{
    WidgetPrompter prompter;
    QWidget main;
    main.setObjectName(u"KVMainForm"_s);
    QWidget dialog;
    dialog.setObjectName(u"KVEditForm"_s);
    prompter.setMainWindow(&main);
    for (QWidget *window : {&main, &dialog}) {
        window->resize(200, 100);
        window->show();
        // Both windows must be exposed before either can be made active.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Over the window whose command failed.
    dialog.activateWindow();
    // QTRY_COMPARE polls because activation goes through the window system and does not happen at
    // once.
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    Seen overDialog;
    answerNextBox(overDialog, QMessageBox::Ok);
    prompter.showError(u"Unable to write to x.ini"_s);
    QVERIFY(overDialog.shown);
    QCOMPARE(overDialog.parent, &dialog);

    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    Seen overMain;
    answerNextBox(overMain, QMessageBox::Ok);
    prompter.showError(u"Unable to write to x.ini"_s);
    QVERIFY(overMain.shown);
    QCOMPARE(overMain.parent, &main);
    QCOMPARE(overMain.title, u"Kelvaro"_s);
}

void TestWidgetPrompter::displayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << u"abc"_s << u"abc"_s;
    // Each line feed with carriage return, carriage return with line feed, or lone carriage return
    // becomes one line feed. For example, "a\n\r\n\rb" gives two breaks, not four.
    QTest::newRow("LF CR") << u"a\n\rb"_s << u"a\nb"_s;
    QTest::newRow("two LF CR") << u"a\n\r\n\rb"_s << u"a\n\nb"_s;
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\nb"_s;
    QTest::newRow("lone CR") << u"a\rb"_s << u"a\nb"_s;
    QTest::newRow("lone LF") << u"a\nb"_s << u"a\nb"_s;
    // A null input must come back null.
    QTest::newRow("empty") << QString() << QString();
}

void TestWidgetPrompter::displayText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WidgetPrompter::displayText(text), shown);
}

void TestWidgetPrompter::defaultSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    // A suffix comes only from the first choice, and only when that choice has a single "*.ext"
    // pattern; every other row expects an empty suffix.
    QTest::newRow("one choice, one pattern") << u"Ini files (*.ini)"_s << u"ini"_s;
    QTest::newRow("first of several choices") << u"Ini files (*.ini);;All Files (*)"_s << u"ini"_s;
    QTest::newRow("several patterns")
        << u"Program files (*.bat *.exe);;All Files (*)"_s << QString();
    QTest::newRow("any file") << u"All Files (*);;Icons (*.ico)"_s << QString();
    QTest::newRow("only the second choice names one")
        << u"All Files (*);;Ini files (*.ini)"_s << QString();
    QTest::newRow("no filter") << QString() << QString();
}

void TestWidgetPrompter::defaultSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(WidgetPrompter::defaultSuffix(filter), suffix);
}

void TestWidgetPrompter::saveDialog()
{
    QTemporaryDir dir;
    WidgetPrompter prompter;
    bool shown = false;
    QString suffix;
    bool confirmsOverwrite = true;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    // Held in a std::function so the retry timer can call it again through a reference. The
    // reference stays valid because saveFile blocks until the dialog closes.
    std::function<void(int)> answer = [&](int attempts) {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                QTimer::singleShot(10, [&answer, attempts] { answer(attempts - 1); });
            return;
        }
        shown = true;
        suffix = dialog->defaultSuffix();
        // The DontConfirmOverwrite option being set means the dialog asks no overwrite question of
        // its own.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        mode = dialog->acceptMode();
        // A name typed without extension.
        dialog->selectFile(u"Racing"_s);
        // Called through QDialog, whose accept slot is public; virtual dispatch still runs the
        // file dialog's own accept, which adds the default suffix to the typed name.
        static_cast<QDialog *>(dialog)->accept(); // as the Save button does
    };
    // First attempt at once, then up to 200 retries 10 ms apart.
    QTimer::singleShot(0, [&answer] { answer(200); });

    // The initial path names a file in the temporary directory, so the typed name is expected to
    // land in that same directory.
    const QString chosen = prompter.saveFile(nullptr, QString(), u"Ini files (*.ini)"_s,
                                             dir.filePath(u"Shooters.ini"_s));
    QVERIFY(shown);
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(suffix, u"ini"_s);
    // An existing list file is used, not replaced: the caller asks its own question.
    QVERIFY(!confirmsOverwrite);
    QCOMPARE(QFileInfo(chosen).fileName(), u"Racing.ini"_s);
    // Both sides are made absolute so the comparison does not depend on how the temporary path is
    // spelled.
    QCOMPARE(QFileInfo(chosen).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

void TestWidgetPrompter::tabbedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("values");

    // The parameters line has one tab and nothing after it, which gives an empty but non-null
    // value, so it still fills two cells. The icon line checks that markup comes through as
    // literal text.
    QTest::newRow("Game Info") << u"Name: \t\tDoom\nFile: \t\tC:\\doom.exe\nParameters: \t\n"
                                  "Icon: \t\t<b>x</b> & y\n"_s
                               << QStringList{u"Name: "_s, u"File: "_s, u"Parameters: "_s,
                                              u"Icon: "_s}
                               << QStringList{u"Doom"_s, u"C:\\doom.exe"_s, u""_s,
                                              u"<b>x</b> & y"_s};
    // A line without a tab gets a null value, which the test reads as a row spanning both columns;
    // "b  c" keeps its double blank.
    QTest::newRow("line without tabs, no final break")
        << u"Title\na:\tb  c"_s << QStringList{u"Title"_s, u"a:"_s}
        << QStringList{QString(), u"b  c"_s};
}

// Labels and values stand in two columns, so the values line up whatever the font;
// markup shows as written; the break after the last line adds no row.
void TestWidgetPrompter::tabbedText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, values);

    QTextDocument document;
    document.setHtml(WidgetPrompter::tabbedText(text));
    QTextTable *table = nullptr;
    // Keeps the first table found among the root frame's children.
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->rows(), labels.size());
    QCOMPARE(table->columns(), 2);
    const auto cellText = [](const QTextTableCell &cell) {
        QTextCursor cursor = cell.firstCursorPosition();
        // Selecting from the cell's first to last cursor position yields exactly the text inside
        // that cell.
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    std::optional<qreal> valueX;
    for (int row = 0; row < table->rows(); ++row) {
        QCOMPARE(cellText(table->cellAt(row, 0)), labels[row]);
        // Null, not merely empty, marks a row that spans both columns.
        if (values[row].isNull()) {
            QCOMPARE(table->cellAt(row, 0).columnSpan(), 2); // the line spans both columns
            continue;
        }
        QCOMPARE(cellText(table->cellAt(row, 1)), values[row]);
        // The left edge of each value's first block must equal that of the row before, which shows
        // the values line up in one column.
        const qreal x = document.documentLayout()
                            ->blockBoundingRect(table->cellAt(row, 1).firstCursorPosition().block())
                            .x();
        if (valueX)
            QCOMPARE(x, *valueX);
        valueX = x;
    }
}

void TestWidgetPrompter::tabbedMessage()
{
    WidgetPrompter prompter;
    Seen seen;
    answerNextBox(seen, QMessageBox::Ok);
    // The breaks here are line feed plus carriage return; the expected text is built from plain
    // line feeds, so the break merging must happen before the tabbing.
    const QString text = u"Name: \t\tDoom\n\rParameters: \t-x\n\r"_s;
    prompter.message(nullptr, u"Game Info"_s, text);
    QVERIFY(seen.shown);
    // Tabs make the box use rich text, unlike the plain text expected in message.
    QCOMPARE(seen.format, Qt::RichText);
    QCOMPARE(seen.text, WidgetPrompter::tabbedText(u"Name: \t\tDoom\nParameters: \t-x\n"_s));
}

void TestWidgetPrompter::longTextFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start"); // what the box's text starts and ends with
    QTest::addColumn<QString>("end");
    // One million characters with no blank, so the text cannot be wrapped at a word.
    const QString million(1000000, u'N');
    QTest::newRow("a category name of a million characters")
        << u"Could not access "_s + million + u"\n\rEnsure access is possible."_s
        << u"Could not access NNN"_s << u"NNN\nEnsure access is possible."_s;
    QTest::newRow("a million characters with blanks")
        << u"Error in "_s + u"ab "_s.repeated(333333) + u"end"_s << u"Error in ab ab"_s
        << u"ab ab end"_s;
    QString lines;
    for (int i = 0; i < 10000; ++i)
        lines += u"Line %1\n"_s.arg(i);
    // The expected end has an ellipsis on its own line before the last line, so lines from the
    // middle are dropped.
    QTest::newRow("10,000 lines") << lines + u"Last"_s << u"Line 0\nLine 1\n"_s
                                  << u"\n\u2026\nLast"_s;
    // Even cut down, tabbed text must still come out as a complete table.
    QTest::newRow("tabbed") << u"Name:\t"_s + million << u"<table"_s << u"</table>"_s;
}

void TestWidgetPrompter::longTextFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    WidgetPrompter prompter;
    QRect box;
    QRect ok;
    QRect screen;
    QString shown;
    // There is no retry here: if the box is not up at the first timer, box stays empty and the
    // first check fails.
    QTimer::singleShot(0, [&] {
        auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!message)
            return;
        box = message->frameGeometry();
        QAbstractButton *button = message->button(QMessageBox::Ok);
        // The button's corner is mapped to global coordinates so it can be compared with the
        // screen's available area.
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        screen = message->screen()->availableGeometry();
        shown = message->text();
        button->click();
    });
    prompter.message(nullptr, u"Error"_s, text);
    QVERIFY(!box.isEmpty());
    QVERIFY2(box.height() <= screen.height() && box.width() <= screen.width(),
             qPrintable(u"%1x%2"_s.arg(box.width()).arg(box.height())));
    QVERIFY2(screen.contains(ok), qPrintable(u"OK at %1,%2"_s.arg(ok.x()).arg(ok.y())));
    // The shown text must stay under 20000 characters and carry a U+2026 ellipsis where it was
    // cut.
    QVERIFY(shown.size() < 20000);
    QVERIFY(shown.startsWith(start));
    QVERIFY(shown.endsWith(end));
    QVERIFY(shown.contains(QChar(0x2026)));
}

void TestWidgetPrompter::onlyKeysTypedInTheBoxAnswerIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    // Space answers Yes, like Return and Enter; both Escape and N answer with false.
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("N") << int(Qt::Key_N) << false;
}

void TestWidgetPrompter::onlyKeysTypedInTheBoxAnswerIt()
{
    QFETCH(int, key);
    QFETCH(bool, answer);
    WidgetPrompter prompter;
    QStringList states;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Key events go to the focus widget, where a real key would arrive; the box itself is the
        // fallback.
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        // Key events of the X server: release or press, marked as a repeat or not, at
        // a time in milliseconds. Each step then waits a little, as a click of a button
        // is animated for a while.
        const auto step = [&](const QString &name,
                              const QList<std::tuple<QEvent::Type, bool, quint64>> &events) {
            for (const auto &[type, repeat, time] : events) {
                // Each event carries its own autorepeat flag and timestamp, with empty text.
                QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
                event.setTimestamp(time);
                QApplication::sendEvent(focus, &event);
            }
            // Waits up to 300 ms for the box to hide; the result is not needed because visibility
            // is read again just below.
            [[maybe_unused]] const bool closed =
                QTest::qWaitFor([box] { return !box->isVisible(); }, 300);
            // Every step's outcome is recorded and compared as a whole once question has returned.
            states.append(name + (box->isVisible() ? u": open"_s : u": answered"_s));
        };
        const QEvent::Type press = QEvent::KeyPress;
        const QEvent::Type release = QEvent::KeyRelease;
        // Pressed before the box came up, released in it.
        step(u"released"_s, {{press, true, 10}, {release, false, 20}});
        // Held down since before the box came up, its release never coming (the program
        // that pressed it ended): its presses repeat into the box, marked as repeats or
        // (as on X11) as a release and a press of one time.
        step(u"held"_s, {{press, true, 30}, {press, true, 35}});
        // Each release shares its timestamp with the following press (40 and 40, 80 and 80); this
        // pair must be taken as a repeat and must not answer the box.
        step(u"held, unmarked"_s,
             {{release, false, 40}, {press, false, 40}, {release, false, 80}, {press, false, 80}});
        // Typed in the box: down and up.
        step(u"typed"_s, {{press, false, 200}, {release, false, 300}});
        // If the typed key did not answer, No is clicked so question returns and the test fails on
        // the states instead of hanging.
        if (box->isVisible())
            box->button(QMessageBox::No)->click();
    });
    const bool yes = prompter.question(nullptr, u"Question"_s, u"Go on?"_s);
    QCOMPARE(states, (QStringList{u"released: open"_s, u"held: open"_s, u"held, unmarked: open"_s,
                                  u"typed: answered"_s}));
    QCOMPARE(yes, answer);
}

void TestWidgetPrompter::guard_data()
{
    // kind picks what the body throws: 0 nothing, 1 a ListIndexError, 2 a std::runtime_error, 3 a
    // plain int.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("no error") << 0 << QStringList{};
    QTest::newRow("program error") << 1 << QStringList{u"List index out of bounds (7)"_s};
    QTest::newRow("standard exception") << 2 << QStringList{u"disk on fire"_s};
    // A thrown value that is not an exception still yields one generic error text.
    QTest::newRow("anything else") << 3 << QStringList{u"Unknown error"_s};
}

void TestWidgetPrompter::guard()
{
    QFETCH(int, kind);
    QFETCH(QStringList, errors);
    FakePrompter prompter;
    bool finished = false;
    // The body stops at the throw, so finished becomes true only for kind 0.
    RunGuarded(prompter, [&] {
        switch (kind) {
        case 1:
            throw ListIndexError(7);
        case 2:
            throw std::runtime_error("disk on fire");
        case 3:
            throw 42;
        default:
            break;
        }
        finished = true;
    });
    QCOMPARE(finished, kind == 0);
    QCOMPARE(prompter.texts(FakePrompter::Kind::Error), errors);
    // Exactly one prompt per error and no other prompts of any kind.
    QCOMPARE(prompter.records.size(), errors.size());
}

void TestWidgetPrompter::guardedSlot()
{
    // A handler connected through the guard: its error is shown and the signal's
    // emitter goes on.
    FakePrompter prompter;
    QAction action;
    int calls = 0;
    // Guarded wraps the lambda into a callable that connect accepts; the action itself is the
    // context object.
    connect(&action, &QAction::triggered, &action, Guarded(prompter, [&] {
        ++calls;
        throw KelvaroError(u"Error sorting List. Write-protected?"_s);
    }));
    action.trigger();
    // The second trigger shows that the connection still works after the first handler threw.
    action.trigger();
    QCOMPARE(calls, 2);
    QCOMPARE(prompter.texts(FakePrompter::Kind::Error),
             (QStringList{u"Error sorting List. Write-protected?"_s,
                          u"Error sorting List. Write-protected?"_s}));
}

// KELVARO_TEST_MAIN is expanded here to provide the program's entry point for the test class.
KELVARO_TEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"

// The Add Entry dialog: its controls and layout, showing it, the position and kind
// options and browsing for the file.

#include "AddFormHarness.h"

#include "support/TestMain.h"
#include "widgets/MenuIcons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace AddFormTest;

class TestAddForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndControls();
    void layoutFitsTheFixedSize();
    void showingStartsAfresh();
    void showingWhileVisibleOnlyRaises();
    void treeSelectionSetsThePosition();
    void kindChange();
    void browse_data();
    void browse();
};

void TestAddForm::windowAndControls()
{
    Harness h;
    TKVAddForm &f = h.form;
    QCOMPARE(f.windowTitle(), u"Add Entry..."_s);
    QCOMPARE(f.objectName(), u"KVAddForm"_s);
    QVERIFY(!f.parent());
    QVERIFY(!f.isModal());
    const Qt::WindowFlags flags = f.windowFlags();
    QCOMPARE(f.windowType(), Qt::Window); // a window of its own, transient for none
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.minimumSize(), QSize(706, 378));
    QCOMPARE(f.maximumSize(), QSize(706, 378));
    const QImage icon = f.windowIcon().pixmap(QSize(16, 16)).toImage();
    QCOMPARE(icon, MenuIcon(MenuPicture::AddEntry).pixmap(QSize(16, 16)).toImage());

    // Captions and the states every new dialog starts with.
    QCOMPARE(f.PositionGroupBox->title(), u"Position"_s);
    QCOMPARE(f.PositionAboveRadio->text(), u"Above"_s);
    QCOMPARE(f.PositionBelowRadio->text(), u"Below"_s);
    QCOMPARE(f.PositionSubItemRadio->text(), u"Sub-Item"_s);
    QVERIFY(f.PositionBelowRadio->isChecked());
    QVERIFY(f.PositionSubItemRadio->isHidden());
    QCOMPARE(f.GameRadio->text(), u"Game"_s);
    QCOMPARE(f.CategoryRadio->text(), u"Category"_s);
    QVERIFY(f.GameRadio->isChecked());
    QCOMPARE(f.FileLabel->text(), u"File:"_s);
    QCOMPARE(f.NameLabel->text(), u"Name:"_s);
    QCOMPARE(f.ParameterLabel->text(), u"Parameters:"_s);
    QCOMPARE(f.FileBrowseButton->text(), u"..."_s);
    QCOMPARE(f.GuessNameCheck->text(), u"Guess Name"_s);
    QVERIFY(f.GuessNameCheck->isChecked());
    QCOMPARE(f.IconDefaultCheck->text(), u"Default Icon to exe"_s);
    QVERIFY(f.IconDefaultCheck->isChecked());
    QCOMPARE(f.AddCloseButton->text(), u"Add + Close"_s);
    QCOMPARE(f.AddButton->text(), u"Add"_s);
    QCOMPARE(f.CloseButton->text(), u"Close"_s);
    QVERIFY(f.AddButton->isDefault());
    QVERIFY(!f.AddCloseButton->isDefault() && !f.CloseButton->isDefault());
    QCOMPARE(f.Picker->variant(), IconPicker::Variant::AddEntry);
    for (const QString &label : {u"Icon File:"_s, u"Icon Parameters:"_s, u"Icon Index:"_s,
                                 u"Large Icon: (32x32)"_s, u"Small Icon: (16x16)"_s}) {
        bool found = false;
        for (const QLabel *l : f.findChildren<QLabel *>())
            found = found || l->text() == label;
        QVERIFY2(found, qPrintable(label));
    }

    // The tree: read-only, one selection, kept visible without the focus, indent 19.
    QTreeView *tree = f.AddGamesTreeView;
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(tree->indentation(), 19);
    QCOMPARE(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
             tree->palette().color(QPalette::Active, QPalette::Highlight));
}

void TestAddForm::layoutFitsTheFixedSize()
{
    Harness h;
    TKVAddForm &f = h.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.size(), QSize(706, 378));
    // What the controls need fits the fixed client area: nothing is squeezed.
    const QSize needed = f.layout()->minimumSize();
    QVERIFY2(needed.width() <= 706 && needed.height() <= 378,
             qPrintable(u"%1x%2"_s.arg(needed.width()).arg(needed.height())));

    // The tree at the top left, 273 x 321, the "Position" group below it.
    const QRect tree = geometryIn(f.AddGamesTreeView, &f);
    QCOMPARE(tree.size(), QSize(273, 321));
    QVERIFY(tree.left() < 10 && tree.top() < 10);
    const QRect position = geometryIn(f.PositionGroupBox, &f);
    QVERIFY(position.top() > tree.bottom());
    QVERIFY(position.bottom() < 378);

    // Right of the tree, from the top down: kinds, file, name, parameters, icon file.
    QList<QWidget *> column{f.GameRadio,     f.FileLabel,          f.FileEdit,
                            f.NameLabel,     f.NameEdit,           f.ParameterLabel,
                            f.ParameterEdit, f.Picker->iconEdit(), f.Picker->largeIconImage()};
    for (int i = 0; i < column.size(); ++i) {
        const QRect r = geometryIn(column.at(i), &f);
        QVERIFY2(r.left() > tree.right(), qPrintable(column.at(i)->objectName()));
        if (i > 0)
            QVERIFY2(r.top() > geometryIn(column.at(i - 1), &f).bottom(),
                     qPrintable(column.at(i)->objectName()));
    }
    // The "..." buttons at the right end of their fields.
    const QList<std::pair<QWidget *, QWidget *>> browsing{
        {f.FileEdit, f.FileBrowseButton},
        {f.Picker->iconEdit(), f.Picker->findChild<QPushButton *>(u"IconFileBrowseButton"_s)}};
    for (const auto &[edit, button] : browsing) {
        const QRect e = geometryIn(edit, &f);
        const QRect b = geometryIn(button, &f);
        QVERIFY(b.left() > e.right());
        QVERIFY(qAbs(b.center().y() - e.center().y()) <= 2);
    }
    // Check boxes, then the three buttons in a row along the bottom right.
    const QRect guess = geometryIn(f.GuessNameCheck, &f);
    const QRect addClose = geometryIn(f.AddCloseButton, &f);
    const QRect add = geometryIn(f.AddButton, &f);
    const QRect close = geometryIn(f.CloseButton, &f);
    QVERIFY(guess.top() > geometryIn(f.Picker->smallIconImage(), &f).bottom());
    QVERIFY(addClose.top() > guess.bottom());
    QVERIFY(addClose.right() < add.left() && add.right() < close.left());
    QVERIFY(close.right() < 706 && close.right() > 690);
    QVERIFY(close.bottom() < 378 && close.bottom() > 360);
}

void TestAddForm::showingStartsAfresh()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    ReadGameLists(h.host);
    TKVAddForm &f = h.form;
    // What a previous use left behind.
    f.FileEdit->setText(u"old.ini"_s);
    f.NameEdit->setText(u"Old"_s);
    f.ParameterEdit->setText(u"-old"_s);
    f.CategoryRadio->setChecked(true);
    f.Picker->setIconFileText(u"/games/x.exe"_s);
    f.Picker->setIndexText(u"2"_s);
    f.GuessNameCheck->setChecked(false);
    f.IconDefaultCheck->setChecked(false);
    f.PositionAboveRadio->setChecked(true);

    f.show();
    QCOMPARE(f.FileEdit->text(), QString());
    QCOMPARE(f.NameEdit->text(), QString());
    QCOMPARE(f.ParameterEdit->text(), QString());
    QCOMPARE(f.Picker->iconFileText(), QString());
    QCOMPARE(comboItems(f.Picker->indexCombo()), QStringList{u"0"_s});
    QCOMPARE(f.Picker->indexText(), u"0"_s);
    QCOMPARE(previewColour(f.Picker->largeIconImage()), u"none"_s);
    QCOMPARE(previewColour(f.Picker->smallIconImage()), u"none"_s);
    QVERIFY(f.GuessNameCheck->isChecked());
    // "Game" again, with the mode change that comes with it.
    QVERIFY(f.GameRadio->isChecked());
    QVERIFY(f.ParameterEdit->isEnabled());
    QCOMPARE(f.IconDefaultCheck->text(), u"Default Icon to exe"_s);
    // The position and "Default Icon to exe" keep their states.
    QVERIFY(f.PositionAboveRadio->isChecked());
    QVERIFY(!f.IconDefaultCheck->isChecked());
    // The list colours on the four edits.
    for (const QLineEdit *edit : {f.FileEdit, f.NameEdit, f.ParameterEdit, f.Picker->iconEdit()}) {
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(0, 0, 128));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(255, 255, 0));
    }
    // The tree shows the catalogue, collapsed, nothing selected.
    QCOMPARE(f.treeModel().rootList(), &h.host.root);
    QCOMPARE(f.treeModel().nodeCount(), 5);
    QVERIFY(!f.AddGamesTreeView->isExpanded(h.node(u"Shooters"_s)));
    QCOMPARE(h.selectedText(), QString());

    // Then the open-file dialog for a program, over the dialog.
    QTRY_COMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record open = h.host.fakePrompter.records.first();
    QCOMPARE(open.kind, Kind::OpenFile);
    QCOMPARE(open.owner, u"KVAddForm"_s);
    QCOMPARE(open.text, ProgramFilter);
    QCOMPARE(open.fileName, QString());
}

void TestAddForm::showingWhileVisibleOnlyRaises()
{
    Harness h;
    QVERIFY(h.readAndShow());
    h.form.NameEdit->setText(u"Typed"_s);
    h.select(u"Zork"_s);

    h.form.show();
    h.form.raise();
    QTest::qWait(20);
    QCOMPARE(h.form.NameEdit->text(), u"Typed"_s);
    QCOMPARE(h.selectedText(), u"Zork"_s);
    QVERIFY(h.host.fakePrompter.records.isEmpty());

    // Hidden and shown again, it starts afresh.
    h.form.CloseButton->click();
    QVERIFY(!h.form.isVisible());
    h.form.show();
    QCOMPARE(h.form.NameEdit->text(), QString());
    QCOMPARE(h.selectedText(), QString());
    QTRY_COMPARE(h.host.fakePrompter.texts(Kind::OpenFile), QStringList{ProgramFilter});
}

void TestAddForm::treeSelectionSetsThePosition()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVAddForm &f = h.form;

    // A category: "Sub-Item" appears and is chosen.
    h.select(u"Shooters"_s);
    QVERIFY(f.PositionSubItemRadio->isVisible());
    QVERIFY(f.PositionSubItemRadio->isChecked());
    // A game after it: "Sub-Item" goes and "Below" takes over.
    h.select(u"Doom"_s);
    QVERIFY(f.PositionSubItemRadio->isHidden());
    QVERIFY(f.PositionBelowRadio->isChecked());
    // "Above" chosen by the user stays while games are selected.
    f.PositionAboveRadio->click();
    h.select(u"Abe"_s);
    QVERIFY(f.PositionAboveRadio->isChecked());
    // A category, then the user prefers "Above": a game selected next keeps it.
    h.select(u"Shooters"_s);
    QVERIFY(f.PositionSubItemRadio->isChecked());
    f.PositionAboveRadio->click();
    h.select(u"Zork"_s);
    QVERIFY(f.PositionSubItemRadio->isHidden());
    QVERIFY(f.PositionAboveRadio->isChecked());
    // Clicking the tree selects with the mouse as well.
    const QRect row = f.AddGamesTreeView->visualRect(h.node(u"Shooters"_s));
    QTest::mouseClick(f.AddGamesTreeView->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(h.selectedText(), u"Shooters"_s);
    QVERIFY(f.PositionSubItemRadio->isChecked());

    // Closed with the category selected and opened again: nothing is selected, so
    // there is nothing to add below; "Below" in its place. The same when the tree is
    // filled again while the dialog is open (the catalogue was read again).
    f.CloseButton->click();
    f.show();
    QCOMPARE(h.selectedText(), QString());
    QVERIFY(f.PositionSubItemRadio->isHidden());
    QVERIFY(!f.PositionSubItemRadio->isChecked());
    QVERIFY(f.PositionBelowRadio->isChecked());
    h.select(u"Shooters"_s);
    QVERIFY(f.PositionSubItemRadio->isChecked());
    f.ReInitTreeView();
    QVERIFY(f.PositionSubItemRadio->isHidden());
    QVERIFY(f.PositionBelowRadio->isChecked());
}

void TestAddForm::kindChange()
{
    Harness h;
    TKVAddForm &f = h.form;
    f.ParameterEdit->setText(u"-window"_s);

    f.CategoryRadio->click();
    QVERIFY(!f.ParameterEdit->isEnabled());
    QVERIFY(!f.ParameterLabel->isEnabled());
    QCOMPARE(f.ParameterEdit->text(), u"-window"_s);
    QCOMPARE(f.IconDefaultCheck->text(), u"Default Icon"_s);

    f.GameRadio->click();
    QVERIFY(f.ParameterEdit->isEnabled());
    QVERIFY(f.ParameterLabel->isEnabled());
    QCOMPARE(f.IconDefaultCheck->text(), u"Default Icon to exe"_s);
}

void TestAddForm::browse_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("fileBefore");
    QTest::addColumn<QString>("answer"); // empty: cancelled
    QTest::addColumn<bool>("defaultIcon");
    QTest::addColumn<bool>("guessName");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<QStringList>("indexes");
    QTest::addColumn<QString>("name");

    const QString racer = QDir::toNativeSeparators(u"/games/Racer/racer.exe"_s);
    const QString shooters = QDir::toNativeSeparators(u"/lists/Shooters.ini"_s);
    const QStringList three{u"0"_s, u"1"_s, u"2"_s};
    const QStringList none{u"0"_s};
    QTest::newRow("program chosen") << false << QString() << u"/games/Racer/racer.exe"_s << true
                                    << true << racer << racer << three << u"racer"_s;
    QTest::newRow("program chosen, no icon, no name")
        << false << QString() << u"/games/Racer/racer.exe"_s << false << false << racer << QString()
        << none << u"Typed"_s;
    QTest::newRow("program cancelled: name from the file text")
        << false << u"C:/old/Quake.exe"_s << QString() << true << true << u"C:/old/Quake.exe"_s
        << QString() << none << u"Quake"_s;
    QTest::newRow("program cancelled, empty file: empty name")
        << false << QString() << QString() << true << true << QString() << QString() << none
        << QString();
    QTest::newRow("list file chosen")
        << true << u"old.ini"_s << u"/lists/Shooters.ini"_s << true << true << shooters
        << u"DEFAULTCATICON"_s << QStringList() << u"Shooters"_s;
    QTest::newRow("list file chosen, no icon")
        << true << QString() << u"/lists/Shooters.ini"_s << false << true << shooters << QString()
        << none << u"Shooters"_s;
    QTest::newRow("list file cancelled") << true << u"Racing.ini"_s << QString() << true << true
                                         << u"Racing.ini"_s << QString() << none << u"Racing"_s;
}

void TestAddForm::browse()
{
    QFETCH(bool, category);
    QFETCH(QString, fileBefore);
    QFETCH(QString, answer);
    QFETCH(bool, defaultIcon);
    QFETCH(bool, guessName);
    QFETCH(QString, file);
    QFETCH(QString, iconFile);
    QFETCH(QStringList, indexes);
    QFETCH(QString, name);

    Harness h;
    TKVAddForm &f = h.form;
    (category ? f.CategoryRadio : f.GameRadio)->click();
    f.FileEdit->setText(fileBefore);
    f.NameEdit->setText(u"Typed"_s);
    f.IconDefaultCheck->setChecked(defaultIcon);
    f.GuessNameCheck->setChecked(guessName);
    h.host.fakePrompter.fileAnswers = {answer};

    f.FileBrowseButton->click();

    QCOMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record dialog = h.host.fakePrompter.records.first();
    QCOMPARE(dialog.kind, category ? Kind::SaveFile : Kind::OpenFile);
    QCOMPARE(dialog.owner, u"KVAddForm"_s);
    QCOMPARE(dialog.text, category ? ListFileFilter : ProgramFilter);
    // The save dialog starts from the file text; the open dialog from nothing.
    QCOMPARE(dialog.fileName, category ? fileBefore : QString());

    QCOMPARE(f.FileEdit->text(), file);
    QCOMPARE(f.Picker->iconFileText(), iconFile);
    QCOMPARE(comboItems(f.Picker->indexCombo()), indexes);
    QCOMPARE(f.NameEdit->text(), name);
    if (!category && defaultIcon && !answer.isEmpty()) {
        // The picker shows icon 0 of the program.
        QCOMPARE(previewColour(f.Picker->smallIconImage()), QColor::fromHsv(0, 255, 255).name());
    }
}
KELVARO_TEST_MAIN(TestAddForm)
#include "tst_addform.moc"

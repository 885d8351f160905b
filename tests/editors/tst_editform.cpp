// The Edit Gamelists dialog: its window and controls, the layout when resized, showing
// and closing it, the selected entry's properties, browsing, and applying the working
// copy to the catalogue and the list files.

#include "EditFormHarness.h"

#include "support/TestMain.h"
#include "widgets/MenuIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

using namespace EditFormTest;

namespace {

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

class TestEditForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndControls();
    void layoutFollowsTheWindowSize_data();
    void layoutFollowsTheWindowSize();
    void showingCopiesTheCatalogue();
    void selectionStates();
    void selectingComposesTheIconLocation_data();
    void selectingComposesTheIconLocation();
    void propertyEditsWriteIntoTheSelectedEntry();
    void browse_data();
    void browse();
    void applyWritesEveryListAndReadsBack();
    void applyThenCancel();
    void okWithoutChangesWritesNoFile();
    void applyRemovesLeftoversOnlyUnderTheLock_data();
    void applyRemovesLeftoversOnlyUnderTheLock();
    void cancelThenShowAgain();
    void closingClearsTheSelection();
    void newCategoriesGetListFilesOfTheirOwn();
    void categoriesSharingAFileWithDifferentGames();
    void removedCategoryKeepsItsListFile();
    void saveErrorKeepsTheDialogOpen();
};

void TestEditForm::windowAndControls()
{
    Harness h;
    TKVEditForm &f = h.form;
    QCOMPARE(f.windowTitle(), u"Edit Gamelist"_s);
    QCOMPARE(f.objectName(), u"KVEditForm"_s);
    QVERIFY(!f.parent());
    QVERIFY(f.isModal());
    QCOMPARE(f.windowType(), Qt::Window); // a taskbar button of its own
    QVERIFY(f.windowFlags() & Qt::WindowMinMaxButtonsHint);
    QCOMPARE(f.size(), QSize(890, 434));
    QCOMPARE(f.minimumSize(), QSize(890, 434));
    QCOMPARE(f.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(f.pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    QCOMPARE(f.windowIcon().pixmap(QSize(16, 16)).toImage(),
             MenuIcon(MenuPicture::EditLists).pixmap(QSize(16, 16)).toImage());

    // The "&List" menu and the tree's context menu: the same four items, tags 0 and 1.
    QCOMPARE(f.MainMenuToolbar->actions().size(), 1);
    QCOMPARE(f.MainMenuToolbar->actions().first()->text(), u"&List"_s);
    const QStringList items{u"Insert New Game"_s, u"Insert New Category"_s, u"-"_s,
                            u"Remove selected Entry"_s};
    QCOMPARE(menuTexts(f.MenuList), items);
    QCOMPARE(menuTexts(f.TreeViewPopupMenu), items);
    for (QAction *game : {f.MenuInsertNewGame, f.PopupMenuInsertNewGame})
        QCOMPARE(game->data().toInt(), 0);
    for (QAction *category : {f.MenuInsertNewCategory, f.PopupMenuInsertNewCategory})
        QCOMPARE(category->data().toInt(), 1);
    QVERIFY(!f.MenuRemoveSelectedEntry->isEnabled());
    QVERIFY(!f.PopupMenuRemoveSelectedEntry->isEnabled());
    QCOMPARE(f.EditGamesTreeView->contextMenuPolicy(), Qt::CustomContextMenu);

    // Captions and first states.
    QCOMPARE(f.MoveUpButton->text(), u"Move Item Up"_s);
    QCOMPARE(f.MoveDownButton->text(), u"Move Item Down"_s);
    QCOMPARE(f.PropertiesGroupBox->title(), u"Properties"_s);
    QCOMPARE(f.FileLabel->text(), u"File:"_s);
    QCOMPARE(f.NameLabel->text(), u"Name:"_s);
    QCOMPARE(f.ParameterLabel->text(), u"Parameters:"_s);
    QCOMPARE(f.FileBrowseButton->text(), u"..."_s);
    QCOMPARE(f.Picker->variant(), IconPicker::Variant::EditGamelists);
    QCOMPARE(f.GuessNameCheck->text(), u"Guess Name"_s);
    QVERIFY(f.GuessNameCheck->isChecked());
    QCOMPARE(f.IconDefaultCheck->text(), u"Default Icon to exe"_s);
    QVERIFY(f.IconDefaultCheck->isChecked());
    QCOMPARE(f.OKButton->text(), u"OK"_s);
    QCOMPARE(f.CancelButton->text(), u"Cancel"_s);
    QCOMPARE(f.ApplyButton->text(), u"Apply"_s);
    QVERIFY(f.ApplyButton->isDefault());
    QVERIFY(!f.OKButton->isDefault() && !f.CancelButton->isDefault());
    QCOMPARE(f.timer_autoscroll->interval(), 100);
    QVERIFY(!f.timer_autoscroll->isActive());
    // The working copy exists, empty, from the start.
    QVERIFY(f.WorkingList);
    QCOMPARE(f.WorkingList->Count(), 0);
    QCOMPARE(f.WorkingList->FileName, QString());

    // The tree: read-only, one selection kept visible, indent 19, nodes dragged.
    TCatalogueTreeView *tree = f.EditGamesTreeView;
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(tree->indentation(), 19);
    QVERIFY(tree->nodeDragging());
    QVERIFY(tree->dragEnabled());
}

void TestEditForm::layoutFollowsTheWindowSize_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("initial 890 x 434") << QSize(890, 434);
    QTest::newRow("larger 1240 x 700") << QSize(1240, 700);
}

void TestEditForm::layoutFollowsTheWindowSize()
{
    QFETCH(QSize, client);
    Harness h;
    TKVEditForm &f = h.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(client);
    QTRY_COMPARE(f.size(), client);

    // The panel below the menu bar, W and H its size.
    QCOMPARE(f.AddGamePanel->geometry(), QRect(1, 24, client.width() - 2, client.height() - 25));
    const int W = client.width() - 2;
    const int H = client.height() - 25;
    if (client == QSize(890, 434)) {
        QCOMPARE(W, 888);
        QCOMPARE(H, 409);
    }
    QCOMPARE(f.EditGamesTreeView->size(), QSize(W - 455, H - 16));
    QCOMPARE(f.MoveUpButton->pos(), QPoint(W - 438, H - 41));
    QCOMPARE(f.MoveDownButton->pos(), QPoint(W - 438, H - 25));
    QCOMPARE(f.PropertiesGroupBox->x(), W - 432);
    QCOMPARE(f.GuessNameCheck->x(), W - 432);
    QCOMPARE(f.IconDefaultCheck->x(), W - 326);
    QCOMPARE(f.OKButton->pos(), QPoint(W - 288, H - 33));
    QCOMPARE(f.CancelButton->pos(), QPoint(W - 192, H - 33));
    QCOMPARE(f.ApplyButton->pos(), QPoint(W - 96, H - 33));

    // Nothing overlaps and everything stays inside the window: the tree at the left,
    // the group box right of it, the check boxes below the group box, the move buttons
    // right of the tree's end and left of "OK".
    const QRect tree = geometryIn(f.EditGamesTreeView, &f);
    const QRect group = geometryIn(f.PropertiesGroupBox, &f);
    const QRect guess = geometryIn(f.GuessNameCheck, &f);
    const QRect icon = geometryIn(f.IconDefaultCheck, &f);
    const QRect up = geometryIn(f.MoveUpButton, &f);
    const QRect down = geometryIn(f.MoveDownButton, &f);
    const QRect ok = geometryIn(f.OKButton, &f);
    const QRect apply = geometryIn(f.ApplyButton, &f);
    QVERIFY(group.left() > tree.right());
    QVERIFY(guess.top() > group.bottom() && guess.right() < icon.left());
    QVERIFY(up.left() > tree.right() && up.right() < ok.left() && up.bottom() < down.top());
    QVERIFY(guess.bottom() < up.top() && icon.bottom() < ok.top());
    QVERIFY(QRect(QPoint(0, 0), client).contains(apply));
    QVERIFY(QRect(QPoint(0, 0), client).contains(down));
    QVERIFY(QRect(QPoint(0, 0), client).contains(tree));
    // What the group box holds fits into it.
    QVERIFY(f.PropertiesGroupBox->layout()->minimumSize().height() <= group.height());
    QVERIFY(geometryIn(f.Picker->smallIconImage(), &f).bottom() < group.bottom());

    // Smaller than the first size is refused.
    f.resize(600, 300);
    QTest::qWait(20);
    QCOMPARE(f.size().expandedTo(QSize(890, 434)), f.size());
}

void TestEditForm::showingCopiesTheCatalogue()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;

    // A deep copy of the whole catalogue, icons included, shown as the tree.
    QCOMPARE(h.working(), Harness::catalogue());
    QCOMPARE(h.shown(), Harness::catalogue());
    QCOMPARE(h.fault(), QString());
    QCOMPARE(f.WorkingList->FileName, h.host.root.FileName);
    const auto *copy = static_cast<TGameList *>(f.WorkingList->Items(1));
    const auto *source = static_cast<TGameList *>(h.host.root.Items(1));
    QVERIFY(copy != source);
    QVERIFY(copy->Items(0) != source->Items(0));
    QCOMPARE(copy->SmallIcon.image(), source->SmallIcon.image());
    QCOMPARE(f.treeModel().rootList(), f.WorkingList.get());

    // Nothing selected: the property controls empty and disabled.
    QCOMPARE(h.selectedText(), QString());
    for (QWidget *control : QList<QWidget *>{
             f.FileLabel, f.FileEdit, f.FileBrowseButton, f.NameLabel, f.NameEdit, f.ParameterLabel,
             f.ParameterEdit, f.Picker->iconEdit(), f.Picker->indexCombo()})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(f.MoveUpButton->isEnabled()); // the buttons do nothing without a selection
    QVERIFY(!f.MenuRemoveSelectedEntry->isEnabled());
    QCOMPARE(comboItems(f.Picker->indexCombo()), QStringList{u"0"_s});
    QCOMPARE(previewColour(f.Picker->largeIconImage()), u"none"_s);

    // The list colours on the four edits.
    for (const QLineEdit *edit : {f.FileEdit, f.NameEdit, f.ParameterEdit, f.Picker->iconEdit()}) {
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(0, 0, 128));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(255, 255, 0));
    }
    // Showing reads or writes nothing.
    QCOMPARE(h.reads, 0);
    QVERIFY(h.host.fakePrompter.records.isEmpty());
}

void TestEditForm::selectionStates()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;

    // A game: every property control enabled and filled.
    h.select(u"Zork"_s);
    QVERIFY(f.FileEdit->isEnabled() && f.NameEdit->isEnabled() && f.ParameterEdit->isEnabled());
    QVERIFY(f.ParameterLabel->isEnabled() && f.Picker->iconEdit()->isEnabled());
    QVERIFY(f.MenuRemoveSelectedEntry->isEnabled() && f.PopupMenuRemoveSelectedEntry->isEnabled());
    QCOMPARE(f.FileEdit->text(), h.path(u"zork.exe"_s));
    QCOMPARE(f.NameEdit->text(), u"Zork"_s);
    QCOMPARE(f.ParameterEdit->text(), u"-fast"_s);
    QCOMPARE(f.Picker->iconFileText(), h.path(u"zork.exe"_s));
    QCOMPARE(f.Picker->indexText(), u"2"_s);
    QCOMPARE(comboItems(f.Picker->indexCombo()), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    QCOMPARE(previewColour(f.Picker->smallIconImage()),
             ColourIcons::colourOf(h.path(u"zork.exe"_s), 2).name());

    // A category: parameters disabled, keeping the game's text; its list file shown.
    h.select(u"Shooters"_s);
    QCOMPARE(f.FileEdit->text(), u"Shooters.ini"_s);
    QCOMPARE(f.NameEdit->text(), u"Shooters"_s);
    QVERIFY(!f.ParameterEdit->isEnabled() && !f.ParameterLabel->isEnabled());
    QCOMPARE(f.ParameterEdit->text(), u"-fast"_s);
    QVERIFY(f.FileEdit->isEnabled() && f.MenuRemoveSelectedEntry->isEnabled());
    // Filling the fields wrote nothing back into either entry.
    QCOMPARE(static_cast<TGame *>(h.entry(u"Zork"_s))->GameParams, u"-fast"_s);
    QCOMPARE(h.entry(u"Shooters"_s)->FileName, u"Shooters.ini"_s);

    // Nothing selected again: all empty and disabled, "Guess Name" on.
    f.GuessNameCheck->setChecked(false);
    h.select(QString());
    QCOMPARE(h.selectedText(), QString());
    QVERIFY(!f.FileEdit->isEnabled() && !f.ParameterEdit->isEnabled());
    QVERIFY(!f.MenuRemoveSelectedEntry->isEnabled());
    for (const QLineEdit *edit : {f.FileEdit, f.NameEdit, f.ParameterEdit, f.Picker->iconEdit()})
        QCOMPARE(edit->text(), QString());
    QCOMPARE(comboItems(f.Picker->indexCombo()), QStringList{u"0"_s});
    QCOMPARE(previewColour(f.Picker->smallIconImage()), u"none"_s);
    QVERIFY(f.GuessNameCheck->isChecked());
    QCOMPARE(h.entry(u"Shooters"_s)->Name, u"Shooters"_s);

    // A click on empty space below the nodes clears the selection too.
    h.select(u"Abe"_s);
    const QPoint below(5, f.EditGamesTreeView->viewport()->height() - 3);
    QTest::mouseClick(f.EditGamesTreeView->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(h.selectedText(), QString());
    QVERIFY(!f.NameEdit->isEnabled());
    // A click on a node selects it, also right of its text.
    const QRect abe = f.EditGamesTreeView->visualRect(h.node(u"Abe"_s));
    QTest::mouseClick(f.EditGamesTreeView->viewport(), Qt::LeftButton, {}, abe.center());
    QCOMPARE(h.selectedText(), u"Abe"_s);
    QCOMPARE(f.EditGamesTreeView->nodeAt(QPoint(abe.right() + 100, abe.center().y())),
             h.node(u"Abe"_s));
}

void TestEditForm::selectingComposesTheIconLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QStringList>("indexes");

    const QStringList three{u"0"_s, u"1"_s, u"2"_s};
    QTest::newRow("no index: ',0' appended") << u"/g/x.exe"_s << u"/g/x.exe,0"_s << three;
    QTest::newRow("index kept") << u"/g/x.exe,1"_s << u"/g/x.exe,1"_s << three;
    QTest::newRow("negative index kept")
        << u"/g/x.dll,-3"_s << u"/g/x.dll,-3"_s << QStringList{u"0"_s};
    QTest::newRow("empty stays empty") << QString() << QString() << QStringList{u"0"_s};
    QTest::newRow("default category icon")
        << u"DEFAULTCATICON"_s << u"DEFAULTCATICON"_s << QStringList{u"0"_s};
    QTest::newRow("missing file: ',0' appended")
        << u"/nowhere/none.ico"_s << u"/nowhere/none.ico,0"_s << QStringList{u"0"_s};
}

void TestEditForm::selectingComposesTheIconLocation()
{
    QFETCH(QString, location);
    QFETCH(QString, composed);
    QFETCH(QStringList, indexes);

    Harness h;
    QVERIFY(h.readAndShow());
    h.entry(u"Abe"_s)->IconLocation = location;
    h.select(u"Abe"_s);
    QCOMPARE(h.entry(u"Abe"_s)->IconLocation, composed);
    QCOMPARE(comboItems(h.form.Picker->indexCombo()), indexes);
    // Only the working copy changed; Apply writes it.
    QCOMPARE(h.host.root.Items(0)->IconLocation, h.path(u"abe.exe"_s));
    h.form.ApplyButton->click();
    QCOMPARE(h.host.root.Items(0)->IconLocation, composed);
    FakeCatalogueHost disk(h.programDir());
    ReadGameLists(disk);
    QCOMPARE(disk.root.Items(0)->IconLocation, composed);
}

void TestEditForm::propertyEditsWriteIntoTheSelectedEntry()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;

    h.select(u"Abe"_s);
    auto *abe = static_cast<TGame *>(h.entry(u"Abe"_s));
    const QString racer = QDir::toNativeSeparators(u"/games/Racer/racer.exe"_s);
    QTest::keyClicks(f.FileEdit, u"x"_s);
    QCOMPARE(abe->FileName, h.path(u"abe.exe"_s) + u"x"_s);
    f.FileEdit->setText(racer);
    QCOMPARE(abe->FileName, racer);
    QCOMPARE(abe->GamePath, QDir::toNativeSeparators(u"/games/Racer/"_s));
    f.NameEdit->setText(u"Racer"_s);
    QCOMPARE(abe->Name, u"Racer"_s);
    QCOMPARE(h.tree().index(0, 0).data().toString(), u"Racer"_s);
    f.ParameterEdit->setText(u"-window"_s);
    QCOMPARE(abe->GameParams, u"-window"_s);

    // The icon: every change of file or index composes the location, loads the icons
    // and gives the node its new picture.
    f.Picker->setIconFileText(racer);
    QCOMPARE(abe->IconLocation, racer + u",0"_s);
    f.Picker->setIndexText(u"2"_s);
    QCOMPARE(abe->IconLocation, racer + u",2"_s);
    QCOMPARE(iconColour(abe->SmallIcon), ColourIcons::colourOf(racer, 2).name());
    QCOMPARE(iconColour(abe->LargeIcon), ColourIcons::colourOf(racer, 2).name());
    const QIcon shown = h.tree().index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    QCOMPARE(shown.pixmap(16, 16).toImage().pixelColor(8, 8).name(),
             ColourIcons::colourOf(racer, 2).name());
    // A text that is no number reads as 0 and is stored as it stands.
    f.Picker->setIndexText(u"x1"_s);
    QCOMPARE(abe->IconLocation, racer + u",x1"_s);
    QCOMPARE(iconColour(abe->SmallIcon), ColourIcons::colourOf(racer, 0).name());

    // A category: the file is its list file; no working directory to follow.
    h.select(u"Shooters"_s);
    f.FileEdit->setText(u"Action.ini"_s);
    QCOMPARE(h.entry(u"Shooters"_s)->FileName, u"Action.ini"_s);
    f.NameEdit->setText(u"Action"_s);
    QCOMPARE(h.shown(), u"Racer, Action[Doom, Classics[Wolfenstein], Quake], Empty[], Zork"_s);
    QCOMPARE(h.fault(), QString());

    // All of it in the working copy only.
    QCOMPARE(describe(h.host.root), Harness::catalogue());
    QCOMPARE(h.host.root.Items(0)->FileName, h.path(u"abe.exe"_s));
}

void TestEditForm::browse_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("answer"); // empty: cancelled
    QTest::addColumn<bool>("defaultIcon");
    QTest::addColumn<bool>("guessName");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("gamePath");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");

    const QString racer = QDir::toNativeSeparators(u"/games/Racer/racer.exe"_s);
    const QString racerDir = QDir::toNativeSeparators(u"/games/Racer/"_s);
    const QString action = QDir::toNativeSeparators(u"/lists/Action.ini"_s);
    QTest::newRow("game: program chosen")
        << u"Zork"_s << u"/games/Racer/racer.exe"_s << true << true << racer << racerDir
        << racer + u",0"_s << u"racer"_s;
    QTest::newRow("game: program chosen, no icon, no name")
        << u"Zork"_s << u"/games/Racer/racer.exe"_s << false << false << racer << racerDir
        << u"%1,2"_s << u"Zork"_s;
    QTest::newRow("game: cancelled, the name from the file text")
        << u"Zork"_s << QString() << true << true << u"%1"_s << QString() << u"%1,2"_s << u"zork"_s;
    QTest::newRow("category: list file chosen")
        << u"Shooters"_s << u"/lists/Action.ini"_s << true << true << action << QString()
        << u"DEFAULTCATICON"_s << u"Action"_s;
    QTest::newRow("category: list file chosen, no icon")
        << u"Shooters"_s << u"/lists/Action.ini"_s << false << true << action << QString()
        << QString() << u"Action"_s;
    QTest::newRow("category: cancelled")
        << u"Shooters"_s << QString() << true << false << u"Shooters.ini"_s << QString()
        << QString() << u"Shooters"_s;
}

void TestEditForm::browse()
{
    QFETCH(QString, select);
    QFETCH(QString, answer);
    QFETCH(bool, defaultIcon);
    QFETCH(bool, guessName);
    QFETCH(QString, file);
    QFETCH(QString, gamePath);
    QFETCH(QString, location);
    QFETCH(QString, name);

    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    const QString zork = h.path(u"zork.exe"_s);
    file.replace(u"%1"_s, zork);
    location.replace(u"%1"_s, zork);
    const bool category = select == u"Shooters"_s;
    h.select(select);
    f.IconDefaultCheck->setChecked(defaultIcon);
    f.GuessNameCheck->setChecked(guessName);
    const QString before = f.FileEdit->text();
    h.host.fakePrompter.fileAnswers = {answer};

    f.FileBrowseButton->click();

    QCOMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record dialog = h.host.fakePrompter.records.first();
    QCOMPARE(dialog.kind, category ? Kind::SaveFile : Kind::OpenFile);
    QCOMPARE(dialog.owner, u"KVEditForm"_s);
    QCOMPARE(dialog.text, category ? ListFileFilter : ProgramFilter);
    // The save dialog starts from the file text; the open dialog from nothing.
    QCOMPARE(dialog.fileName, category ? before : QString());

    // Every change went straight into the entry and its node.
    TGameEntry *entry = h.tree().entry(f.EditGamesTreeView->selectedNode());
    QCOMPARE(entry->FileName, file);
    QCOMPARE(entry->IconLocation, location);
    QCOMPARE(entry->Name, name);
    QCOMPARE(f.EditGamesTreeView->selectedNode().data().toString(), name);
    if (!category)
        QCOMPARE(static_cast<TGame *>(entry)->GamePath, gamePath);
}

void TestEditForm::applyWritesEveryListAndReadsBack()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    h.select(u"Doom"_s);
    f.NameEdit->setText(u"Doom II"_s);
    // Wolfenstein from Classics to the top level, before Zork.
    f.EditGamesTreeViewDragDrop(h.node(u"Wolfenstein"_s), h.node(u"Zork"_s));
    const QString edited =
        u"Abe, Shooters[Doom II, Classics[], Quake], Empty[], Wolfenstein, Zork"_s;
    QCOMPARE(h.working(), edited);
    const QByteArray classicsBefore = readFile(h.path(u"Classics.ini"_s));

    f.ApplyButton->click();

    // The views let go of the old catalogue before it was replaced, then it was saved
    // and read back.
    QCOMPARE(h.releases, 1);
    QCOMPARE(h.catalogueAtRelease, Harness::catalogue());
    QCOMPARE(h.reads, 1);
    QCOMPARE(describe(h.host.root), edited);
    QCOMPARE(h.onDisk(), edited);
    // The moved game left its old list file, which is now empty: no file at all.
    QVERIFY(!classicsBefore.isEmpty());
    QVERIFY(!QFileInfo::exists(h.path(u"Classics.ini"_s)));
    QVERIFY(readFile(h.path(u"Shooters.ini"_s)).contains(utf16le(u"[Doom II]"_s).mid(2)));
    // The working copy and the tree stay as they are: editing goes on.
    QCOMPARE(h.working(), edited);
    QCOMPARE(h.fault(), QString());
    QVERIFY(h.form.WorkingList->Items(0) != h.host.root.Items(0));
    QCOMPARE(h.selectedText(), u"Wolfenstein"_s);
    QVERIFY(h.host.fakePrompter.records.isEmpty());
}

void TestEditForm::applyRemovesLeftoversOnlyUnderTheLock_data()
{
    QTest::addColumn<bool>("lockHeld");
    QTest::newRow("lock held") << true;
    QTest::newRow("another instance may be saving") << false;
}

void TestEditForm::applyRemovesLeftoversOnlyUnderTheLock()
{
    QFETCH(bool, lockHeld);
    Harness h;
    h.host.instanceLockHeld = lockHeld;
    QVERIFY(h.readAndShow());
    // What a save killed half-way leaves beside a list file, and a name that only
    // looks like it.
    const QString leftover = h.path(u"Shooters.ini.aB3dEf"_s);
    const QString lookAlike = h.path(u"Shooters.ini.abcdef"_s);
    QVERIFY(writeFile(leftover, "half"));
    QVERIFY(writeFile(lookAlike, "mine"));
    h.select(u"Doom"_s);
    h.form.NameEdit->setText(u"Doom II"_s);

    h.form.ApplyButton->click();

    QVERIFY(h.host.fakePrompter.records.isEmpty());
    QVERIFY(readFile(h.path(u"Shooters.ini"_s)).contains(utf16le(u"[Doom II]"_s).mid(2)));
    QCOMPARE(QFileInfo::exists(leftover), !lockHeld);
    QVERIFY(QFileInfo::exists(lookAlike));
}

// Categories may name files that are no list files of Kelvaro's: notes in plain text
// in the folder above, another program's settings. OK without any change leaves them (and
// every list file) exactly as they were.
void TestEditForm::okWithoutChangesWritesNoFile()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    const QString notes =
        QDir(h.dir.path() + u"/.."_s)
            .absoluteFilePath(u"kelvaro-notes-%1.txt"_s.arg(QCoreApplication::applicationPid()));
    QVERIFY(writeFile(notes, "Games to buy:\nDoom 3\n"));
    const auto removeNotes = qScopeGuard([&] { QFile::remove(notes); });
    QVERIFY(writeFile(h.path(u"app.conf"_s), "; my settings\n[General]\nfoo=1\nbar=2\n"));
    QVERIFY(writeListFile(h.path(u"Kelvaro.ini"_s),
                          gameSection(u"Abe"_s) +
                              categorySection(u"Notes"_s, u"../"_s + QFileInfo(notes).fileName()) +
                              categorySection(u"App"_s, u"app.conf"_s) +
                              categorySection(u"Shooters"_s, u"Shooters.ini"_s)));
    QHash<QString, QByteArray> before;
    const QStringList files = {notes, h.path(u"app.conf"_s), h.path(u"Kelvaro.ini"_s),
                               h.path(u"Shooters.ini"_s), h.path(u"Classics.ini"_s)};
    for (const QString &file : files)
        before.insert(file, readFile(file));
    ReadGameLists(h.host);
    QCOMPARE(describe(h.host.root),
             u"Abe, Notes[], App[General], Shooters[Doom, Classics[Wolfenstein], Quake]"_s);
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));

    h.form.OKButton->click();
    QVERIFY(!h.form.isVisible());
    QVERIFY(h.host.fakePrompter.records.isEmpty());
    for (const QString &file : files)
        QCOMPARE(readFile(file), before.value(file));
}

void TestEditForm::applyThenCancel()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    h.select(u"Abe"_s);
    f.NameEdit->setText(u"Applied"_s);
    f.ApplyButton->click();
    h.select(u"Zork"_s);
    f.NameEdit->setText(u"Dropped"_s);
    f.CancelButton->click();
    QVERIFY(!f.isVisible());

    const QString applied =
        u"Applied, Shooters[Doom, Classics[Wolfenstein], Quake], Empty[], Zork"_s;
    QCOMPARE(describe(h.host.root), applied);
    QCOMPARE(h.onDisk(), applied);
    QCOMPARE(h.reads, 1);
    // The next showing starts from the catalogue.
    f.show();
    QCOMPARE(h.working(), applied);
    QCOMPARE(h.shown(), applied);
}

void TestEditForm::cancelThenShowAgain()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));
    h.select(u"Abe"_s);
    f.NameEdit->setText(u"Renamed"_s);
    f.MenuInsertNewClick(1);
    f.MenuRemoveSelectedEntryClick();
    QVERIFY(h.working() != Harness::catalogue());
    f.CancelButton->click();

    // Nothing applied, nothing written, nothing read.
    QCOMPARE(describe(h.host.root), Harness::catalogue());
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    QCOMPARE(h.releases, 0);
    QCOMPARE(h.reads, 0);
    f.show();
    QCOMPARE(h.working(), Harness::catalogue());
    QCOMPARE(h.shown(), Harness::catalogue());
    QCOMPARE(h.fault(), QString());
}

void TestEditForm::closingClearsTheSelection()
{
    // Every way of closing: "Cancel", Esc, the window's close button.
    const QList<std::function<void(TKVEditForm &)>> ways{
        [](TKVEditForm &f) { f.CancelButton->click(); },
        [](TKVEditForm &f) { QTest::keyClick(&f, Qt::Key_Escape); },
        [](TKVEditForm &f) { f.close(); },
    };
    for (const auto &close : ways) {
        Harness h;
        QVERIFY(h.readAndShow());
        h.select(u"Zork"_s);
        QVERIFY(h.form.NameEdit->isEnabled());
        close(h.form);
        QVERIFY(!h.form.isVisible());
        QCOMPARE(h.selectedText(), QString());
        QVERIFY(!h.form.NameEdit->isEnabled());
        QCOMPARE(h.form.NameEdit->text(), QString());
        QCOMPARE(h.reads, 0);
    }
}

void TestEditForm::newCategoriesGetListFilesOfTheirOwn()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    // A file of the first name stands beside the root list already.
    QVERIFY(writeFile(h.path(u"New Category.ini"_s), "; someone else's"));
    // Two new categories at the end of the top level, a game in each.
    f.MenuInsertNewClick(1);
    f.MenuInsertNewClick(1);
    f.EditGamesTreeView->selectNode(h.tree().index(4, 0));
    f.MenuInsertNewClick(0);
    f.EditGamesTreeView->selectNode(h.tree().index(5, 0));
    f.MenuInsertNewClick(0);
    f.EditGamesTreeView->selectNode(h.tree().index(0, 0, h.tree().index(5, 0)));
    f.NameEdit->setText(u"Second"_s);
    f.EditGamesTreeView->selectNode(h.tree().index(5, 0));
    f.NameEdit->setText(u"Other Category"_s);
    // And one inside Shooters, whose list file is Shooters.ini.
    h.select(u"Quake"_s);
    f.MenuInsertNewClick(1);
    const QString both = u"Abe, Shooters[Doom, Classics[Wolfenstein], New Category[], Quake], "
                         u"Empty[], Zork, New Category[New Game], Other Category[Second]"_s;
    QCOMPARE(h.working(), both);
    QCOMPARE(f.WorkingList->Items(4)->FileName, u"New Category (2).ini"_s);
    QCOMPARE(f.WorkingList->Items(5)->FileName, u"New Category (3).ini"_s);
    const auto *shooters = dynamic_cast<TGameList *>(f.WorkingList->Items(1));
    QVERIFY(shooters);
    QCOMPARE(shooters->Items(2)->FileName, u"New Category (4).ini"_s);

    f.ApplyButton->click();
    // Each keeps its own games.
    QCOMPARE(describe(h.host.root), both);
    QCOMPARE(h.onDisk(), both);
    QCOMPARE(readFile(h.path(u"New Category.ini"_s)), QByteArray("; someone else's"));
    QVERIFY(h.host.fakePrompter.records.isEmpty());
}

// Two categories naming one file with different games: Apply changes no file and says
// which file and which categories.
void TestEditForm::categoriesSharingAFileWithDifferentGames()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    const QByteArray root = readFile(h.path(u"Kelvaro.ini"_s));
    const QByteArray shooters = readFile(h.path(u"Shooters.ini"_s));
    h.select(u"Empty"_s);
    f.FileEdit->setText(u"Shooters.ini"_s);
    h.select(u"Abe"_s);
    f.NameEdit->setText(u"Abe II"_s);

    f.ApplyButton->click();
    QCOMPARE(h.host.fakePrompter.texts(Kind::Error),
             QStringList{u"The list file "_s + h.path(u"Shooters.ini"_s) +
                         u" is named by the categories \"Shooters\" and \"Empty\", which hold "
                         u"different entries. Nothing was saved; give one of them a list file "
                         u"of its own."_s});
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), root);
    QCOMPARE(readFile(h.path(u"Shooters.ini"_s)), shooters);
    QVERIFY(f.isVisible());
}

void TestEditForm::removedCategoryKeepsItsListFile()
{
    Harness h;
    QVERIFY(h.readAndShow());
    const QByteArray shooters = readFile(h.path(u"Shooters.ini"_s));
    h.select(u"Shooters"_s);
    h.form.MenuRemoveSelectedEntryClick();
    h.form.OKButton->click();

    QVERIFY(!h.form.isVisible());
    QCOMPARE(describe(h.host.root), u"Abe, Empty[], Zork"_s);
    QCOMPARE(h.onDisk(), u"Abe, Empty[], Zork"_s);
    // Its list file stays as it was, no longer named by any list.
    QCOMPARE(readFile(h.path(u"Shooters.ini"_s)), shooters);
    QVERIFY(!readFile(h.path(u"Kelvaro.ini"_s)).contains(utf16le(u"Shooters"_s).mid(2)));
}

void TestEditForm::saveErrorKeepsTheDialogOpen()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVEditForm &f = h.form;
    // A list file in a directory that does not exist cannot be written.
    const QString unwritable = h.path(u"missing/Shooters.ini"_s);
    h.select(u"Shooters"_s);
    f.FileEdit->setText(unwritable);
    h.select(u"Doom"_s);
    f.NameEdit->setText(u"Doom II"_s);
    const QString edited = u"Abe, Shooters[Doom II, Classics[Wolfenstein], Quake], Empty[], Zork"_s;

    f.OKButton->click();

    // The standard error box, no read-back, the dialog still open with its work.
    QCOMPARE(h.host.fakePrompter.texts(Kind::Error),
             QStringList{u"Unable to write to "_s + unwritable});
    QCOMPARE(h.reads, 0);
    QVERIFY(f.isVisible());
    QCOMPARE(h.working(), edited);
    QCOMPARE(h.selectedText(), u"Doom II"_s);
    // The catalogue in memory is the working copy already, and the views show it.
    QCOMPARE(describe(h.host.root), edited);
    QCOMPARE(h.host.rebuiltCatalogues.last(), edited);
    QVERIFY(!QFileInfo::exists(unwritable));

    // Mended, "OK" applies and closes.
    h.select(u"Shooters"_s);
    f.FileEdit->setText(u"Shooters.ini"_s);
    f.OKButton->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(h.reads, 1);
    QCOMPARE(h.onDisk(), edited);
}

KELVARO_TEST_MAIN(TestEditForm)
#include "tst_editform.moc"

// The Add Entry dialog over a catalogue read from list files in a temporary program
// directory: its controls, showing it, the position and kind options, browsing, and
// adding games and categories with what lands on disk and what the tree selects.

#include "editors/KVAddUnit.h"

#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/StockIcons.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "platform/IconExtractor.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/TestMain.h"
#include "widgets/IconPicker.h"
#include "widgets/MenuIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using Kind = FakePrompter::Kind;

namespace {

const QString ProgramFilter = u"Program files (*.bat *.exe *.com *.cmd);;All Files (*)"_s;
const QString ListFileFilter = u"Ini files (*.ini)"_s;

// Programs (*.exe) hold three icons, each of its own colour; nothing else has any.
class ProgramIcons : public IconSource
{
public:
    int iconCount(const QString &file) override { return file.endsWith(u".exe"_s) ? 3 : 0; }
    ExtractedIcon extractIcon(const QString &file, int index) override
    {
        ExtractedIcon icon;
        if (iconCount(file) == 0 || index < 0 || index > 2)
            return icon;
        icon.image16 = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.image16.fill(QColor::fromHsv(index * 100, 255, 255));
        icon.image32 = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.image32.fill(QColor::fromHsv(index * 100, 255, 255));
        return icon;
    }
};

struct Harness
{
    Harness() : host(programDir()), form(host.fakePrompter, services()) {}

    TKVAddForm::Services services()
    {
        TKVAddForm::Services result;
        result.catalogue = &host;
        result.readGameLists = [this] {
            ++reads;
            ReadGameLists(host);
        };
        result.listColor = [] { return QColor(0, 0, 128); };
        result.listTextColor = [] { return QColor(255, 255, 0); };
        result.iconSource = &icons;
        return result;
    }

    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }
    QString path(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    // Kelvaro.ini: Abe, Shooters (Shooters.ini: Doom, Quake), Zork.
    bool writeCatalogue()
    {
        return writeListFile(path(u"Kelvaro.ini"_s), rootSections()) &&
               writeListFile(path(u"Shooters.ini"_s),
                             gameSection(u"Doom"_s) + gameSection(u"Quake"_s));
    }
    QStringList rootSections() const
    {
        return gameSection(u"Abe"_s, path(u"abe.exe"_s)) +
               categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
               gameSection(u"Zork"_s, path(u"zork.exe"_s));
    }

    // Reads the catalogue and shows the dialog, answering its open-file dialog with
    // cancel; the records start empty.
    bool readAndShow()
    {
        if (!writeCatalogue())
            return false;
        ReadGameLists(host);
        form.show();
        if (!QTest::qWaitFor([this] { return !host.fakePrompter.records.isEmpty(); }))
            return false;
        host.fakePrompter.records.clear();
        return true;
    }

    QModelIndex node(const QString &text) const
    {
        const TCatalogueTreeModel &model = form.treeModel();
        for (int i = 0; i < model.nodeCount(); ++i) {
            const QModelIndex index = model.indexAtAbsolute(i);
            if (index.data().toString() == text)
                return index;
        }
        return {};
    }
    void select(const QString &text)
    {
        form.AddGamesTreeView->selectionModel()->setCurrentIndex(
            node(text), QItemSelectionModel::ClearAndSelect);
    }
    QString selectedText() const
    {
        const QModelIndexList selected = form.AddGamesTreeView->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }
    QRadioButton *radio(const QString &caption) const
    {
        for (QRadioButton *button : form.findChildren<QRadioButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }

    // The catalogue as read back from the list files.
    QString onDisk() const
    {
        FakeCatalogueHost disk(programDir());
        ReadGameLists(disk);
        return describe(disk.root);
    }

    QTemporaryDir dir;
    ProgramIcons icons;
    FakeCatalogueHost host;
    TKVAddForm form;
    int reads = 0;
};

// The tree in the form of CatalogueFixtures::describe: "Abe, Shooters[Doom, ...], Zork".
QString describeTree(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        QString part = node.data().toString();
        if (!(model.flags(node) & Qt::ItemNeverHasChildren))
            part += u'[' + describeTree(model, node) + u']';
        parts.append(part);
    }
    return parts.join(u", "_s);
}

QRect geometryIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QString previewColour(const QLabel *preview)
{
    const QPixmap pixmap = preview->pixmap();
    if (pixmap.isNull())
        return u"none"_s;
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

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
    void addNewEntry_data();
    void addNewEntry();
    void entryFieldsOnDisk();
    void missingData_data();
    void missingData();
    void existingListFile_data();
    void existingListFile();
    void existingListFileThatCannotBeRead();
    void failingSave_data();
    void failingSave();
    void addCloseRebuildsFromMemory();
    void closeAddsNothing();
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

void TestAddForm::addNewEntry_data()
{
    QTest::addColumn<QString>("select");   // empty: no node
    QTest::addColumn<QString>("position"); // the option clicked after selecting, if any
    QTest::addColumn<bool>("category");
    QTest::addColumn<int>("autoSort");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("catalogue"); // as read back from the list files
    QTest::addColumn<QString>("selected");  // after "Add"; empty: none

    // Kelvaro.ini: Abe, Shooters[Doom, Quake], Zork. Absolute indexes: Abe 0, Shooters 1,
    // Doom 2, Quake 3, Zork 4.
    QTest::newRow("nothing selected: end of the top level")
        << QString() << QString() << false << 0 << u"Mid"_s
        << u"Abe, Shooters[Doom, Quake], Zork, Mid"_s << QString();
    QTest::newRow("game, below") << u"Abe"_s << QString() << false << 0 << u"Mid"_s
                                 << u"Abe, Mid, Shooters[Doom, Quake], Zork"_s << u"Abe"_s;
    QTest::newRow("game, above: the new entry selected")
        << u"Zork"_s << u"Above"_s << false << 0 << u"Mid"_s
        << u"Abe, Shooters[Doom, Quake], Mid, Zork"_s << u"Mid"_s;
    QTest::newRow("category: its first entry")
        << u"Shooters"_s << QString() << false << 0 << u"Mid"_s
        << u"Abe, Shooters[Mid, Doom, Quake], Zork"_s << u"Shooters"_s;
    QTest::newRow("category, above") << u"Shooters"_s << u"Above"_s << false << 0 << u"Mid"_s
                                     << u"Abe, Mid, Shooters[Doom, Quake], Zork"_s << u"Mid"_s;
    QTest::newRow("category, below") << u"Shooters"_s << u"Below"_s << false << 0 << u"Mid"_s
                                     << u"Abe, Shooters[Doom, Quake], Mid, Zork"_s << u"Shooters"_s;
    QTest::newRow("last node of a list, below: appended to that list")
        << u"Quake"_s << QString() << false << 0 << u"Mid"_s
        << u"Abe, Shooters[Doom, Quake, Mid], Zork"_s << u"Quake"_s;
    QTest::newRow("category kind, nothing selected")
        << QString() << QString() << true << 0 << u"Racing"_s
        << u"Abe, Shooters[Doom, Quake], Zork, Racing[]"_s << QString();
    QTest::newRow("category kind, as a sub-item")
        << u"Shooters"_s << QString() << true << 0 << u"Racing"_s
        << u"Abe, Shooters[Racing[], Doom, Quake], Zork"_s << u"Shooters"_s;
    QTest::newRow("category kind, above a game")
        << u"Doom"_s << u"Above"_s << true << 0 << u"Racing"_s
        << u"Abe, Shooters[Racing[], Doom, Quake], Zork"_s << u"Racing"_s;

    // AutoSort: games sorted by name, categories in place; the remembered node moves
    // down one when the new name sorts before it, and always for "Above".
    QTest::newRow("sorted, above a later name")
        << u"Zork"_s << u"Above"_s << false << 1 << u"Mid"_s
        << u"Abe, Shooters[Doom, Quake], Mid, Zork"_s << u"Zork"_s;
    QTest::newRow("sorted, below an earlier name")
        << u"Abe"_s << QString() << false << 1 << u"Mid"_s
        << u"Abe, Mid, Shooters[Doom, Quake], Zork"_s << u"Abe"_s;
    QTest::newRow("sorted, above an earlier name")
        << u"Abe"_s << u"Above"_s << false << 1 << u"Mid"_s
        << u"Abe, Mid, Shooters[Doom, Quake], Zork"_s << u"Mid"_s;
    QTest::newRow("sorted, below a later name: sorted to the front")
        << u"Zork"_s << QString() << false << 1 << u"Aaron"_s
        << u"Aaron, Shooters[Doom, Quake], Abe, Zork"_s << u"Zork"_s;
    QTest::newRow("sorted, sub-item: the category stays selected")
        << u"Shooters"_s << QString() << false << 1 << u"Mid"_s
        << u"Abe, Shooters[Doom, Mid, Quake], Zork"_s << u"Shooters"_s;
    QTest::newRow("sorted, ordinal comparison: lower case after upper case")
        << u"Zork"_s << QString() << false << 1 << u"aaron"_s
        << u"aaron, Shooters[Doom, Quake], Abe, Zork"_s << u"Abe"_s;
}

void TestAddForm::addNewEntry()
{
    QFETCH(QString, select);
    QFETCH(QString, position);
    QFETCH(bool, category);
    QFETCH(int, autoSort);
    QFETCH(QString, name);
    QFETCH(QString, catalogue);
    QFETCH(QString, selected);

    Harness h;
    h.host.autoSortValue = autoSort;
    QVERIFY(h.readAndShow());
    TKVAddForm &f = h.form;
    if (!select.isEmpty())
        h.select(select);
    if (!position.isEmpty())
        h.radio(position)->click();
    if (category) {
        f.CategoryRadio->click();
        f.FileEdit->setText(name + u".ini"_s);
    } else {
        f.FileEdit->setText(h.path(u"games/%1/%1.exe"_s.arg(name)));
    }
    f.NameEdit->setText(name);

    QTest::keyClick(f.NameEdit, Qt::Key_Return); // "Add" is the default button

    QCOMPARE(h.host.fakePrompter.records.size(), 0);
    QCOMPARE(h.reads, 1);
    QCOMPARE(h.onDisk(), catalogue);
    QCOMPARE(describe(h.host.root), catalogue);
    // The tree shows the catalogue as read again.
    QCOMPARE(f.treeModel().rootList(), &h.host.root);
    QCOMPARE(describeTree(f.treeModel()), catalogue);
    QCOMPARE(h.selectedText(), selected);
    // A category selected again is expanded.
    if (!selected.isEmpty() && f.treeModel().category(h.node(selected)))
        QVERIFY(f.AddGamesTreeView->isExpanded(h.node(selected)));
    QVERIFY(f.isVisible());
}

void TestAddForm::entryFieldsOnDisk()
{
    Harness h;
    QVERIFY(h.readAndShow());
    TKVAddForm &f = h.form;
    const QString racer = h.path(u"games/Racer/racer.exe"_s);
    const QString racerDir = h.path(u"games/Racer/"_s);

    // A game below Abe: its icon the program's third, chosen in the picker.
    h.select(u"Abe"_s);
    h.host.fakePrompter.fileAnswers = {racer};
    f.FileBrowseButton->click();
    QCOMPARE(f.NameEdit->text(), u"racer"_s);
    f.Picker->indexCombo()->setCurrentIndex(2);
    QCOMPARE(previewColour(f.Picker->largeIconImage()), QColor::fromHsv(200, 255, 255).name());
    f.ParameterEdit->setText(u"-window -nosound"_s);
    f.AddButton->click();

    // A category as the last top-level entry, with the default category icon.
    f.AddGamesTreeView->clearSelection();
    f.CategoryRadio->click();
    f.ParameterEdit->setText(u"ignored"_s);
    h.host.fakePrompter.fileAnswers = {h.path(u"Racing.ini"_s)};
    f.FileBrowseButton->click();
    f.AddButton->click();
    QCOMPARE(h.host.fakePrompter.records.size(), 2); // the two file dialogs

    const QStringList expected =
        gameSection(u"Abe"_s, h.path(u"abe.exe"_s)) +
        gameSection(u"racer"_s, racer, racerDir, u"-window -nosound"_s, racer + u",2"_s) +
        categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
        gameSection(u"Zork"_s, h.path(u"zork.exe"_s)) +
        categorySection(u"Racing"_s, h.path(u"Racing.ini"_s), u"DEFAULTCATICON"_s);
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), utf16le(crlfLines(expected)));
    // The new category's list file is not written while it holds nothing.
    QVERIFY(!QFileInfo::exists(h.path(u"Racing.ini"_s)));
    // The entries as read again carry their icons.
    const TGameEntry *added = h.host.root.Items(1);
    QCOMPARE(added->IconLocation, racer + u",2"_s);
    const TGameEntry *racing = h.host.root.Items(4);
    QCOMPARE(racing->SmallIcon.image().convertToFormat(QImage::Format_ARGB32),
             DefaultCategoryIcon(16).convertToFormat(QImage::Format_ARGB32));
}

void TestAddForm::missingData_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: the entry is added

    QTest::newRow("no file") << QString() << u"Racer"_s << u"Please enter a file name"_s;
    QTest::newRow("no name") << u"racer.exe"_s << QString() << u"Please enter a name"_s;
    QTest::newRow("neither: the file first")
        << QString() << QString() << u"Please enter a file name"_s;
    QTest::newRow("blanks count as filled") << u"  "_s << u"  "_s << QString();
}

void TestAddForm::missingData()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, message);

    Harness h;
    QVERIFY(h.readAndShow());
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));
    h.form.FileEdit->setText(file);
    h.form.NameEdit->setText(name);

    const bool added = h.form.AddNewEntry();

    QCOMPARE(added, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(h.host.fakePrompter.records.isEmpty());
        QCOMPARE(h.host.root.Count(), 4);
        QCOMPARE(h.host.root.Items(3)->FileName, file);
        return;
    }
    QCOMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record box = h.host.fakePrompter.records.first();
    QCOMPARE(box.kind, Kind::Message);
    QCOMPARE(box.owner, u"KVAddForm"_s);
    QCOMPARE(box.caption, u"Missing data"_s);
    QCOMPARE(box.text, message);
    QCOMPARE(h.host.fakePrompter.icons, QList<Prompter::Icon>{Prompter::Icon::None});
    // Nothing created, the fields as they were.
    QCOMPARE(h.host.root.Count(), 3);
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    QCOMPARE(h.form.FileEdit->text(), file);
    QCOMPARE(h.form.NameEdit->text(), name);
}

void TestAddForm::existingListFile_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << false << true;
    QTest::newRow("no") << false << false;
    QTest::newRow("relative name beside the list file, yes") << true << true;
}

void TestAddForm::existingListFile()
{
    QFETCH(bool, relative);
    QFETCH(bool, answer);

    Harness h;
    QVERIFY(h.readAndShow());
    QVERIFY(
        writeListFile(h.path(u"Racing.ini"_s), gameSection(u"Speed"_s) + gameSection(u"Turbo"_s)));
    const QByteArray racingBefore = readFile(h.path(u"Racing.ini"_s));
    const QByteArray rootBefore = readFile(h.path(u"Kelvaro.ini"_s));
    TKVAddForm &f = h.form;
    const QString file = relative ? u"Racing.ini"_s : h.path(u"Racing.ini"_s);
    f.CategoryRadio->click();
    f.FileEdit->setText(file);
    f.NameEdit->setText(u"Racing"_s);
    h.host.fakePrompter.questionAnswers = {answer};

    f.AddCloseButton->click();

    QCOMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record question = h.host.fakePrompter.records.first();
    QCOMPARE(question.kind, Kind::Question);
    QCOMPARE(question.owner, u"KVAddForm"_s);
    QCOMPARE(question.caption, u"File already exits."_s);
    QCOMPARE(question.text, u"File "_s + file + u" already exists.\n\rUse it anyway?"_s);
    QCOMPARE(readFile(h.path(u"Racing.ini"_s)), racingBefore);
    if (!answer) {
        // Abandoned without a word: nothing created, the dialog as it was.
        QCOMPARE(describe(h.host.root), u"Abe, Shooters[Doom, Quake], Zork"_s);
        QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), rootBefore);
        QVERIFY(f.isVisible());
        QCOMPARE(f.FileEdit->text(), file);
        QCOMPARE(h.host.rebuildCount, 1);
        return;
    }
    // The category holds what its list file holds at once, without a re-read, so
    // that nothing saved later replaces that file with an empty list.
    QCOMPARE(h.reads, 0);
    QCOMPARE(describe(h.host.root), u"Abe, Shooters[Doom, Quake], Zork, Racing[Speed, Turbo]"_s);
    QCOMPARE(h.host.rebuiltCatalogues.last(), describe(h.host.root));
    QVERIFY(!f.isVisible());
    QCOMPARE(h.onDisk(), u"Abe, Shooters[Doom, Quake], Zork, Racing[Speed, Turbo]"_s);
    auto &racing = static_cast<TGameList &>(*h.host.root.Items(3));
    racing.SortByName();
    racing.Save(h.host.programDir());
    QCOMPARE(h.onDisk(), u"Abe, Shooters[Doom, Quake], Zork, Racing[Speed, Turbo]"_s);
}

void TestAddForm::existingListFileThatCannotBeRead()
{
    Harness h;
    QVERIFY(h.readAndShow());
    // A directory where the list file should be: the catalogue could not be read with
    // it, so the category is not added.
    QVERIFY(QDir(h.dir.path()).mkdir(u"Racing.ini"_s));
    const QByteArray rootBefore = readFile(h.path(u"Kelvaro.ini"_s));
    h.form.CategoryRadio->click();
    h.form.FileEdit->setText(u"Racing.ini"_s);
    h.form.NameEdit->setText(u"Racing"_s);
    h.host.fakePrompter.questionAnswers = {true};

    h.form.AddButton->click();

    QCOMPARE(h.host.fakePrompter.records.size(), 2);
    const FakePrompter::Record error = h.host.fakePrompter.records.at(1);
    QCOMPARE(error.kind, Kind::Message);
    QCOMPARE(error.owner, u"KVAddForm"_s);
    QCOMPARE(error.caption, u"Error"_s);
    QVERIFY2(error.text.startsWith(u"Error in "_s + h.path(u"Racing.ini"_s)),
             qPrintable(error.text));
    QCOMPARE(h.reads, 0);
    QCOMPARE(describe(h.host.root), u"Abe, Shooters[Doom, Quake], Zork"_s);
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), rootBefore);
    QVERIFY(h.form.isVisible());
}

void TestAddForm::failingSave_data()
{
    QTest::addColumn<bool>("addAndClose");
    QTest::newRow("Add") << false;
    QTest::newRow("Add + Close") << true;
}

void TestAddForm::failingSave()
{
    QFETCH(bool, addAndClose);

    Harness h;
    QVERIFY(h.readAndShow());
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));
    h.select(u"Abe"_s);
    h.form.FileEdit->setText(h.path(u"racer.exe"_s));
    h.form.NameEdit->setText(u"Racer"_s);
    {
        FileSizeLimit limit(before.size()); // a longer root list no longer fits
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        (addAndClose ? h.form.AddCloseButton : h.form.AddButton)->click();
    }

    QCOMPARE(h.host.fakePrompter.records.size(), 1);
    const FakePrompter::Record box = h.host.fakePrompter.records.first();
    QCOMPARE(box.owner, u"KVAddForm"_s);
    QCOMPARE(box.caption, u"Error"_s);
    QCOMPARE(box.text,
             u"Could not access "_s + h.host.root.FileName + u"\n\rEnsure access is possible."_s);
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    // The entry stays in the catalogue in memory; nothing re-read or rebuilt, the
    // dialog open with its tree and fields as they were.
    QCOMPARE(describe(h.host.root), u"Abe, Racer, Shooters[Doom, Quake], Zork"_s);
    QCOMPARE(h.reads, 0);
    QCOMPARE(h.host.rebuildCount, 1);
    QVERIFY(h.form.isVisible());
    QCOMPARE(h.selectedText(), u"Abe"_s);
    QCOMPARE(h.form.treeModel().nodeCount(), 5);
    QCOMPARE(h.form.NameEdit->text(), u"Racer"_s);
}

void TestAddForm::addCloseRebuildsFromMemory()
{
    Harness h;
    h.host.autoSortValue = 1;
    QVERIFY(h.readAndShow());
    // Changed on disk after the read: "Add + Close" does not read it.
    QVERIFY(
        writeListFile(h.path(u"Shooters.ini"_s),
                      gameSection(u"Doom"_s) + gameSection(u"Quake"_s) + gameSection(u"Unreal"_s)));
    h.select(u"Zork"_s);
    h.form.FileEdit->setText(h.path(u"aaron.exe"_s));
    h.form.NameEdit->setText(u"Aaron"_s);

    h.form.AddCloseButton->click();

    QVERIFY(h.host.fakePrompter.records.isEmpty());
    QCOMPARE(h.reads, 0);
    QCOMPARE(h.host.rebuildCount, 2);
    // Sorted and saved; the views rebuilt from the sorted catalogue in memory.
    const QString sorted = u"Aaron, Shooters[Doom, Quake], Abe, Zork"_s;
    QCOMPARE(h.host.rebuiltCatalogues.last(), sorted);
    QCOMPARE(h.onDisk(), u"Aaron, Shooters[Doom, Quake, Unreal], Abe, Zork"_s);
    QVERIFY(!h.form.isVisible());
}

void TestAddForm::closeAddsNothing()
{
    Harness h;
    QVERIFY(h.readAndShow());
    const QByteArray before = readFile(h.path(u"Kelvaro.ini"_s));
    h.form.FileEdit->setText(h.path(u"racer.exe"_s));
    h.form.NameEdit->setText(u"Racer"_s);

    h.form.CloseButton->click();

    QVERIFY(!h.form.isVisible());
    QCOMPARE(h.host.root.Count(), 3);
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), before);
    QCOMPARE(h.host.rebuildCount, 1);
    QVERIFY(h.host.fakePrompter.records.isEmpty());
}

KELVARO_TEST_MAIN(TestAddForm)
#include "tst_addform.moc"

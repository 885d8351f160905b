// Adding games and categories with the Add Entry dialog: where they go, what lands in
// the list files, what the tree selects afterwards, and the messages on the way.

#include "AddFormHarness.h"

#include "catalogue/StockIcons.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace AddFormTest;

class TestAddNewEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

void TestAddNewEntry::addNewEntry_data()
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

void TestAddNewEntry::addNewEntry()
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

void TestAddNewEntry::entryFieldsOnDisk()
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

void TestAddNewEntry::missingData_data()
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

void TestAddNewEntry::missingData()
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

void TestAddNewEntry::existingListFile_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("windowsName");
    QTest::newRow("yes") << false << true << false;
    QTest::newRow("no") << false << false << false;
    QTest::newRow("relative name beside the list file, yes") << true << true << false;
    QTest::newRow("name written on Windows, yes") << true << true << true;
}

void TestAddNewEntry::existingListFile()
{
    QFETCH(bool, relative);
    QFETCH(bool, answer);
    QFETCH(bool, windowsName);

    Harness h;
    QVERIFY(h.readAndShow());
    QVERIFY(
        writeListFile(h.path(u"Racing.ini"_s), gameSection(u"Speed"_s) + gameSection(u"Turbo"_s)));
    const QByteArray racingBefore = readFile(h.path(u"Racing.ini"_s));
    const QByteArray rootBefore = readFile(h.path(u"Kelvaro.ini"_s));
    TKVAddForm &f = h.form;
    const QString file = windowsName ? u"RACING.INI"_s
                         : relative  ? u"Racing.ini"_s
                                     : h.path(u"Racing.ini"_s);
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

void TestAddNewEntry::existingListFileThatCannotBeRead()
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

void TestAddNewEntry::failingSave_data()
{
    QTest::addColumn<bool>("addAndClose");
    QTest::newRow("Add") << false;
    QTest::newRow("Add + Close") << true;
}

void TestAddNewEntry::failingSave()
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

void TestAddNewEntry::addCloseRebuildsFromMemory()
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

void TestAddNewEntry::closeAddsNothing()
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
KELVARO_TEST_MAIN(TestAddNewEntry)
#include "tst_addnewentry.moc"

// The Import Installed Games dialog on the offscreen platform, over fixture homes.
#include "catalogue/CatalogueIO.h"
#include "dialogs/KVImportUnit.h"
#include "importers/InstalledGameFixtures.h"
#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// "Branch: game [x], game (greyed) ..." of the tree as the user sees it.
QStringList shown(const QTreeWidget &tree)
{
    // One line per top-level branch: its text and a colon, then each visible child with "[x]" or
    // "[ ]" when it can be checked, and its second column in brackets when it is disabled.
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *branch = tree.topLevelItem(i);
        QString line = branch->text(0) + u':';
        for (int j = 0; j < branch->childCount(); ++j) {
            const QTreeWidgetItem *item = branch->child(j);
            // Items the filter hides are left out, so the lines show only what the user sees.
            if (item->isHidden())
                continue;
            line += u' ' + item->text(0);
            if (item->flags() & Qt::ItemIsUserCheckable)
                line += item->checkState(0) == Qt::Checked ? u" [x]"_s : u" [ ]"_s;
            // Column 1 holds the reason a greyed item cannot be picked, such as "already in the
            // catalogue".
            if (item->isDisabled())
                line += u" ("_s + item->text(1) + u')';
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

class TestImportForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsFindsAndImports();
    void failedSaveIsShown();
    void addedWinePrefix();

private:
    // Made again in init() before every test, so each test starts with its own home, catalogue and
    // dialog.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeCatalogueHost> m_host;
    std::unique_ptr<TKVImportForm> m_form;
    // Counts the calls of readGameLists, which the dialog makes after a save.
    int m_reads = 0;
    // Each category path that the dialog asks to show after an import.
    QList<QList<int>> m_shown;
};

// Runs before each test: 2 Steam, 1 Lutris, no Heroic, 2 desktop and 1 Wine game in the fixture
// home, and a catalogue whose game "Mine" has the address of the home's Lutris game, so that game
// shows as already held.
void TestImportForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString home = m_dir->filePath(u"home"_s);
    QVERIFY(InstalledGameFixtures::writeHome(home, {2, 1, 0, 2, 1}));
    // An unreadable Heroic list.
    QVERIFY(InstalledGameFixtures::writeFile(home + u"/.config/heroic/gog_store/installed.json"_s,
                                             "{\"installed\": ["));
    m_host = std::make_unique<FakeCatalogueHost>(m_dir->filePath(u"kelvaro"_s));
    QVERIFY(writeListFile(m_host->dir + u"Kelvaro.ini"_s,
                          gameSection(u"Mine"_s, u"lutris:rungameid/1"_s) +
                              categorySection(u"Shooters"_s, u"Shooters.ini"_s)));
    QVERIFY(writeListFile(m_host->dir + u"Shooters.ini"_s, gameSection(u"Doom"_s, u"/g/doom"_s)));
    ReadListFile(m_host->root, 0, m_host->dir);
    m_reads = 0;
    m_shown.clear();
    TKVImportForm::Services services;
    services.catalogue = m_host.get();
    // Stands in for the re-read of the list files that follows a save; the tree is emptied first
    // so the read does not add to it.
    services.readGameLists = [this] {
        ++m_reads;
        m_host->root.Clear();
        ReadListFile(m_host->root, 0, m_host->dir);
    };
    services.showCategory = [this](const QList<int> &path) { m_shown.append(path); };
    services.places = ScanPlaces::underHome(home);
    // The dialog uses the host's fake prompter, so its messages and folder choices are recorded,
    // not shown.
    m_form = std::make_unique<TKVImportForm>(m_host->fakePrompter, services);
}

void TestImportForm::showsFindsAndImports()
{
    TKVImportForm &form = *m_form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Showing the dialog starts the scan; the test waits for it to end.
    QTRY_VERIFY_WITH_TIMEOUT(!form.scanRunning(), 60000);
    QCOMPARE(form.ScanProgress->value(), form.ScanProgress->maximum());
    QVERIFY(!form.CancelScanButton->isEnabled());
    // 2 + 1 + 0 + 1 + 2 = 6: the Lutris game the catalogue holds is counted among those found.
    QCOMPARE(form.StatusLabel->text(), u"6 games found."_s);
    const QStringList tree = shown(*form.GamesTree);
    QCOMPARE(tree.size(), 5);
    QCOMPARE(tree[0], u"Steam (2): Steam Game 0 [x] Steam Game 1 [x]"_s);
    // The game the catalogue holds: greyed and not checked.
    QCOMPARE(tree[1], u"Lutris (1): Lutris Game 0 [ ] (already in the catalogue)"_s);
    // The damaged GOG list gives the Heroic branch no game and a line saying what could not be
    // read.
    QVERIFY2(tree[2].startsWith(u"Heroic (0): Could not read: "_s), qPrintable(tree[2]));
    QCOMPARE(tree[3], u"Wine (1): Game 0 [x]"_s);
    QCOMPARE(tree[4], u"Desktop Entries (2): Desktop Game 0 [x] Desktop Game 1 [x]"_s);
    QCOMPARE(form.PerSourceParentCombo->count(), 2); // the root list and Shooters

    // The filter narrows the list as the user types.
    QTest::keyClicks(form.FilterEdit, u"game 1"_s);
    // "game 1" matches "Steam Game 1" and "Desktop Game 1", so the match ignores case.
    QCOMPARE(shown(*form.GamesTree)[0], u"Steam (2): Steam Game 1 [x]"_s);
    QCOMPARE(shown(*form.GamesTree)[4], u"Desktop Entries (2): Desktop Game 1 [x]"_s);
    form.FilterEdit->clear();

    // One game unchecked; all into Shooters.
    form.GamesTree->topLevelItem(3)->child(0)->setCheckState(0, Qt::Unchecked);
    // With Wine's only game unchecked and the held Lutris game never checked, the two Steam and
    // two desktop games are left to import.
    form.OneCategoryRadio->setChecked(true);
    QCOMPARE(form.OneCategoryCombo->currentText(), u"Shooters"_s);
    QTest::mouseClick(form.ImportButton, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // A successful import hides the dialog, re-reads the lists once and asks to show Shooters, at
    // path {1}.
    QCOMPARE(m_reads, 1);
    QCOMPARE(m_shown, QList<QList<int>>{{1}});
    // Without AutoSort the new games follow Doom in the order of the tree.
    QCOMPARE(describe(m_host->root), u"Mine, Shooters[Doom, Steam Game 0, Steam Game 1, "
                                     u"Desktop Game 0, Desktop Game 1]"_s);
    QVERIFY(m_host->fakePrompter.records.isEmpty());

    // Shown again: a new scan, and what was imported is in the catalogue now.
    form.show();
    // Showing the dialog again starts a new scan against the catalogue as it was re-read.
    QTRY_VERIFY_WITH_TIMEOUT(!form.scanRunning(), 60000);
    QCOMPARE(shown(*form.GamesTree)[0], u"Steam (2): Steam Game 0 [ ] (already in the catalogue) "
                                        u"Steam Game 1 [ ] (already in the catalogue)"_s);
    // The Wine game was not imported, so it is still offered and checked.
    QCOMPARE(shown(*form.GamesTree)[3], u"Wine (1): Game 0 [x]"_s);
    form.close();
}

void TestImportForm::failedSaveIsShown()
{
    TKVImportForm &form = *m_form;
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.scanRunning(), 60000);
    const QByteArray root = readFile(m_host->dir + u"Kelvaro.ini"_s);
    {
        // A limit just above the root file's size stops the longer root list and the new lists
        // from being written.
        FileSizeLimit limit(root.size() + 10);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        QTest::mouseClick(form.ImportButton, Qt::LeftButton);
    }
    QVERIFY(form.isVisible());
    // A failed save does not hide the dialog and does not re-read the lists.
    QCOMPARE(m_reads, 0);
    QCOMPARE(m_host->fakePrompter.records.size(), 1);
    const FakePrompter::Record &record = m_host->fakePrompter.records.first();
    QCOMPARE(record.owner, u"KVImportForm"_s);
    QCOMPARE(record.caption, u"Import Installed Games"_s);
    QVERIFY2(record.text.contains(u"No list file was changed."_s), qPrintable(record.text));
    QCOMPARE(readFile(m_host->dir + u"Kelvaro.ini"_s), root);
    // Only the two original list files remain, so nothing written for the failed save is left
    // behind.
    QCOMPARE(QDir(m_host->dir).entryList(QDir::Files),
             QStringList({u"Kelvaro.ini"_s, u"Shooters.ini"_s}));
    form.close();
}

// A prefix the user adds is searched at once, its games join the Wine branch, and it
// is searched again at every later showing; a folder that is no prefix, or one that is
// searched already under any name, is refused with the reason.
void TestImportForm::addedWinePrefix()
{
    using Kind = FakePrompter::Kind;
    TKVImportForm &form = *m_form;
    FakePrompter &prompter = m_host->fakePrompter;
    const QString other = m_dir->filePath(u"other prefix"_s);
    QVERIFY(InstalledGameFixtures::makeWinePrefix(other));
    QVERIFY(InstalledGameFixtures::writeWineShortcut(
        other, u"users/me/Start Menu/Programs/Tetris/Tetris.lnk"_s, u"C:\\Tetris\\tetris.exe"_s));
    const QString notPrefix = m_dir->filePath(u"not a prefix"_s);
    QVERIFY(QDir().mkpath(notPrefix));
    // A link to the other prefix, to show that a prefix is recognised under another name.
    QVERIFY(QFile::link(other, m_dir->filePath(u"link"_s)));

    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.scanRunning(), 60000);
    // Before any prefix is added, Wine has only the fixture home's game.
    QCOMPARE(shown(*form.GamesTree)[3], u"Wine (1): Game 0 [x]"_s);

    struct Refusal
    {
        QString folder;
        QString text;
        Prompter::Icon icon;
    };
    // A folder without drive_c is refused with a warning; the home's own prefix, given with a
    // trailing slash, is refused as searched already, and the message names it without the slash.
    const QList<Refusal> refusals = {
        {notPrefix, notPrefix + u" is not a Wine prefix: it has no drive_c folder."_s,
         Prompter::Icon::Warning},
        {m_dir->filePath(u"home/.wine/"_s),
         m_dir->filePath(u"home/.wine"_s) + u" is searched already."_s,
         Prompter::Icon::Information},
    };
    for (const Refusal &refusal : refusals) {
        prompter.records.clear();
        prompter.icons.clear();
        // The answer the next folder dialog gives.
        prompter.fileAnswers = {refusal.folder};
        QTest::mouseClick(form.AddPrefixButton, Qt::LeftButton);
        QCOMPARE(prompter.texts(Kind::Message), QStringList{refusal.text});
        QCOMPARE(prompter.icons, QList<Prompter::Icon>{refusal.icon});
        // After a refusal the button is enabled again, so another folder can be tried.
        QVERIFY(form.AddPrefixButton->isEnabled());
    }
    // Cancelled: nothing happens.
    prompter.records.clear();
    // Only the folder dialog is recorded: no message follows when no folder is chosen.
    QTest::mouseClick(form.AddPrefixButton, Qt::LeftButton);
    QCOMPARE(prompter.records.size(), 1);
    QCOMPARE(prompter.records[0].kind, Kind::Folder);
    QCOMPARE(prompter.records[0].owner, u"KVImportForm"_s);
    QCOMPARE(prompter.records[0].caption, u"Add Wine Prefix"_s);

    prompter.records.clear();
    prompter.fileAnswers = {other};
    QTest::mouseClick(form.AddPrefixButton, Qt::LeftButton);
    // The added prefix is searched in the background; the button comes back once that search ends.
    QTRY_VERIFY_WITH_TIMEOUT(form.AddPrefixButton->isEnabled(), 60000);
    QCOMPARE(prompter.texts(Kind::Message), QStringList());
    QCOMPARE(shown(*form.GamesTree)[3], u"Wine (2): Game 0 [x] Tetris [x]"_s);
    // One game found in the new prefix, and 6 + 1 = 7 in all.
    QCOMPARE(form.StatusLabel->text(), u"1 games found in %1; 7 in all."_s.arg(other));

    // The same prefix through a link is not searched twice.
    prompter.fileAnswers = {m_dir->filePath(u"link"_s)};
    // The link leads to a prefix that is searched already, so it is refused under the name the
    // user gave.
    QTest::mouseClick(form.AddPrefixButton, Qt::LeftButton);
    QCOMPARE(prompter.texts(Kind::Message),
             QStringList{m_dir->filePath(u"link"_s) + u" is searched already."_s});
    QCOMPARE(shown(*form.GamesTree)[3], u"Wine (2): Game 0 [x] Tetris [x]"_s);

    // Shown again: the added prefix is searched with the others.
    form.close();
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.scanRunning(), 60000);
    QCOMPARE(shown(*form.GamesTree)[3], u"Wine (2): Game 0 [x] Tetris [x]"_s);
    // The full scan counts the added prefix's game with the others: 7.
    QCOMPARE(form.StatusLabel->text(), u"7 games found."_s);

    // Imported into a category per source, the added prefix's game goes with Wine's.
    QTest::mouseClick(form.ImportButton, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // With no other target chosen, each source gets its own category, and Tetris joins the Wine
    // game there.
    QVERIFY2(describe(m_host->root).contains(u"Wine[Game 0, Tetris]"_s),
             qPrintable(describe(m_host->root)));
}

KELVARO_TEST_MAIN(TestImportForm)
#include "tst_importform.moc"

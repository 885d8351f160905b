// The Add Entry window in the running program: how the main window and the
// notification-area menu show it, and how its tree follows the main window's views.

#include "app/Startup.h"
#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/KVAddUnit.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "mainwindow/TrayMenu.h"
#include "settings/SettingsForms.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/TestMain.h"
#include "widgets/IconPicker.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using Kind = FakePrompter::Kind;

namespace {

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

struct Program
{
    Program()
    {
        writeListFile(dir.filePath(u"Kelvaro.ini"_s),
                      gameSection(u"Abe"_s) + categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
                          gameSection(u"Zork"_s));
        writeListFile(dir.filePath(u"Shooters.ini"_s),
                      gameSection(u"Doom"_s) + gameSection(u"Quake"_s));
        StartupOptions options;
        options.programDir = QDir::toNativeSeparators(dir.path() + u'/');
        options.runModal = [](QDialog &) {};
        options.exitApplication = [](int) {};
        program = std::make_unique<KelvaroProgram>(prompter, launcher, std::move(options));
        program->start();
    }

    TKVMainForm &main() const { return *program->mainForm(); }
    TKVAddForm &add() const { return *program->addForm(); }

    bool activateMain()
    {
        main().activateWindow();
        return QTest::qWaitForWindowActive(&main());
    }
    int openFileRecords() const { return prompter.texts(Kind::OpenFile).size(); }
    QStringList gameRows() const
    {
        QStringList rows;
        const TGameListModel *model = main().GameListView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data().toString());
        return rows;
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    std::unique_ptr<KelvaroProgram> program;
};

} // namespace

class TestAddEntryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownByCtrlAAndBroughtToFrontByTheTrayMenu();
    void restoredFromMinimisedWithoutStartingAfresh();
    void treeFollowsTheMainWindowsReads();
    void newEntriesShowInTheMainWindow_data();
    void newEntriesShowInTheMainWindow();
    void listColoursAreTheSettingsColours();
};

void TestAddEntryWindow::shownByCtrlAAndBroughtToFrontByTheTrayMenu()
{
    Program p;
    QVERIFY(p.activateMain());
    QVERIFY(!p.add().isVisible());

    QTest::keyClick(&p.main(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(p.add().isVisible());
    QVERIFY(!p.add().isModal());
    QTRY_COMPARE(p.openFileRecords(), 1);
    QCOMPARE(p.prompter.records.last().owner, u"KVAddForm"_s);
    QTRY_VERIFY(p.add().isActiveWindow());
    QCOMPARE(describeTree(p.add().treeModel()), u"Abe, Shooters[Doom, Quake], Zork"_s);

    // Work in progress, then the main window in front.
    p.add().NameEdit->setText(u"Typed"_s);
    QVERIFY(p.activateMain());
    QVERIFY(!p.add().isActiveWindow());

    // The notification-area menu's item brings the open window to the front as it is.
    p.main().TrayAddGame->trigger();
    QTRY_VERIFY(p.add().isActiveWindow());
    QTest::qWait(20);
    QCOMPARE(p.openFileRecords(), 1);
    QCOMPARE(p.add().NameEdit->text(), u"Typed"_s);
    // And so does Ctrl+A.
    QVERIFY(p.activateMain());
    QTest::keyClick(&p.main(), Qt::Key_A, Qt::ControlModifier);
    QTRY_VERIFY(p.add().isActiveWindow());
    QCOMPARE(p.openFileRecords(), 1);
}

void TestAddEntryWindow::restoredFromMinimisedWithoutStartingAfresh()
{
    Program p;
    p.main().MenuAddGame->trigger();
    QTRY_COMPARE(p.openFileRecords(), 1);
    p.add().NameEdit->setText(u"Typed"_s);
    p.add().showMinimized();
    QTRY_VERIFY(p.add().isMinimized());

    p.main().TrayAddGame->trigger();
    QTRY_VERIFY(!p.add().isMinimized());
    QVERIFY(p.add().isVisible());
    QTest::qWait(20);
    QCOMPARE(p.add().NameEdit->text(), u"Typed"_s);
    QCOMPARE(p.openFileRecords(), 1);
}

void TestAddEntryWindow::treeFollowsTheMainWindowsReads()
{
    Program p;
    p.main().MenuAddGame->trigger();
    QTRY_COMPARE(p.openFileRecords(), 1);
    TCatalogueTreeModel &tree = p.add().treeModel();

    // F5 while the window is open: its tree shows the catalogue read again.
    writeListFile(p.dir.filePath(u"Shooters.ini"_s),
                  gameSection(u"Doom"_s) + gameSection(u"Quake"_s) + gameSection(u"Unreal"_s));
    p.main().MenuReread->trigger();
    QCOMPARE(describeTree(tree), u"Abe, Shooters[Doom, Quake, Unreal], Zork"_s);
    QCOMPARE(tree.entry(tree.index(0, 0)), p.main().rootList().Items(0));

    // Closed, the tree lets go of the catalogue at the next read and is not refilled.
    p.add().CloseButton->click();
    p.main().MenuReread->trigger();
    QCOMPARE(tree.rowCount(), 0);
    QCOMPARE(tree.rootList(), nullptr);
    // Shown again, it is filled afresh.
    p.main().MenuAddGame->trigger();
    QCOMPARE(describeTree(tree), u"Abe, Shooters[Doom, Quake, Unreal], Zork"_s);
}

void TestAddEntryWindow::newEntriesShowInTheMainWindow_data()
{
    QTest::addColumn<bool>("addAndClose");
    QTest::newRow("Add") << false;
    QTest::newRow("Add + Close") << true;
}

void TestAddEntryWindow::newEntriesShowInTheMainWindow()
{
    QFETCH(bool, addAndClose);

    Program p;
    p.main().MenuAddGame->trigger();
    QTRY_COMPARE(p.openFileRecords(), 1);
    TKVAddForm &add = p.add();
    add.FileEdit->setText(p.dir.filePath(u"racer.exe"_s));
    add.NameEdit->setText(u"Racer"_s);
    (addAndClose ? add.AddCloseButton : add.AddButton)->click();

    QCOMPARE(p.prompter.records.size(), 1);
    QCOMPARE(add.isVisible(), !addAndClose);
    // The root's games in the game list, the entry in the notification-area menu.
    QCOMPARE(p.gameRows(), QStringList({u"Abe"_s, u"Zork"_s, u"Racer"_s}));
    const QList<QAction *> tray = p.main().TrayMenu->actions();
    QCOMPARE(tray.size(), 4 + TrayFixedItemCount);
    QCOMPARE(tray.at(3)->text(), u"Racer"_s);
    if (!addAndClose)
        QCOMPARE(describeTree(add.treeModel()), u"Abe, Shooters[Doom, Quake], Zork, Racer"_s);
}

void TestAddEntryWindow::listColoursAreTheSettingsColours()
{
    Program p;
    p.main().Settings.ListColor = TColors::rgb(10, 20, 30);
    p.main().Settings.ListTextColor = TColors::system(13); // clHighlight

    p.main().MenuAddGame->trigger();
    const QPalette theme = QApplication::palette("QLineEdit");
    for (const QLineEdit *edit :
         {p.add().FileEdit, p.add().NameEdit, p.add().ParameterEdit, p.add().Picker->iconEdit()}) {
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(10, 20, 30));
        QCOMPARE(edit->palette().color(QPalette::Text), theme.color(QPalette::Highlight));
    }
}

KELVARO_TEST_MAIN(TestAddEntryWindow)
#include "tst_addentrywindow.moc"

// The Edit Gamelists dialog in the running program: opened modally by the main
// window and the notification-area menu, and its Apply rebuilding every view of the
// catalogue, the Add Entry window's tree among them.

#include "app/Startup.h"
#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/KVAddUnit.h"
#include "editors/KVEditUnit.h"
#include "mainwindow/CategoryBar.h"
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

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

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

// The program over Kelvaro.ini: Abe, Shooters (Doom, Quake), Zork. Modal windows are
// shown application-modal without waiting, so that the test goes on while one is open.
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
        options.runModal = [this](QDialog &dialog) {
            modals.append(dialog.objectName());
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
        };
        options.exitApplication = [](int) {};
        program = std::make_unique<KelvaroProgram>(prompter, launcher, std::move(options));
        program->start();
    }

    TKVMainForm &main() const { return *program->mainForm(); }
    TKVEditForm &edit() const { return *program->editForm(); }
    TKVAddForm &add() const { return *program->addForm(); }

    QStringList buttons() const
    {
        QStringList captions;
        for (int i = 0; i < main().GameCatToolbar->buttonCount(); ++i)
            captions.append(main().GameCatToolbar->button(i)->text());
        return captions;
    }
    QStringList gameRows() const
    {
        QStringList rows;
        const TGameListModel *model = main().GameListView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data().toString());
        return rows;
    }
    QStringList trayItems() const
    {
        QStringList items;
        const QList<QAction *> actions = main().TrayMenu->actions();
        for (int i = 0; i < actions.size() - TrayFixedItemCount; ++i)
            items.append(actions.at(i)->text());
        return items;
    }
    QModelIndex node(const QString &text) const
    {
        const TCatalogueTreeModel &tree = edit().treeModel();
        for (int i = 0; i < tree.nodeCount(); ++i)
            if (tree.indexAtAbsolute(i).data().toString() == text)
                return tree.indexAtAbsolute(i);
        return {};
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    std::unique_ptr<KelvaroProgram> program;
    QStringList modals;
};

} // namespace

class TestEditGamelistsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openedModallyByCtrlEAndTheTrayMenu();
    void mainWindowIsNotMinimisedWhileOpen();
    void applyRebuildsEveryView();
    void saveErrorLeavesTheViewsOnTheCatalogueInMemory();
    void listColoursAreTheSettingsColours();
};

void TestEditGamelistsWindow::openedModallyByCtrlEAndTheTrayMenu()
{
    Program p;
    p.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.main()));

    QTest::keyClick(&p.main(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(p.modals, QStringList{u"KVEditForm"_s});
    QVERIFY(p.edit().isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &p.edit());
    QCOMPARE(describeTree(p.edit().treeModel()), u"Abe, Shooters[Doom, Quake], Zork"_s);
    p.edit().CancelButton->click();
    QVERIFY(!p.edit().isVisible());

    p.main().TrayEditList->trigger();
    QCOMPARE(p.modals, (QStringList{u"KVEditForm"_s, u"KVEditForm"_s}));
    QVERIFY(p.edit().isVisible());
    p.edit().CancelButton->click();
}

namespace {
// Whether the widget was minimised after each state change it was told of.
class WindowStateChanges : public QObject
{
public:
    explicit WindowStateChanges(QWidget &widget) { widget.installEventFilter(this); }
    QList<bool> minimised;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            minimised.append(static_cast<QWidget *>(watched)->isMinimized());
        return false;
    }
};
} // namespace

void TestEditGamelistsWindow::mainWindowIsNotMinimisedWhileOpen()
{
    Program p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
    p.main().MenuEditIni->trigger();
    QVERIFY(p.edit().isVisible());

    // The window manager's minimise and "&Minimize to Notification Area" alike. The
    // window system reports the minimise later; wait until it has been seen and undone,
    // however slowly the events come.
    WindowStateChanges changes(p.main());
    p.main().windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_VERIFY(changes.minimised.contains(true));
    QTRY_VERIFY(!p.main().isMinimized());
    p.main().MenuMintotray->trigger();
    QTest::qWait(20);
    QVERIFY(p.main().isVisible());
    QVERIFY(!p.main().isMinimized());
    QVERIFY(p.edit().isVisible());

    // Closed, minimising works again.
    p.edit().CancelButton->click();
    p.main().windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_VERIFY(p.main().isMinimized() || !p.main().isVisible());
}

void TestEditGamelistsWindow::applyRebuildsEveryView()
{
    Program p;
    // The Add Entry window is open beside it; its tree refers to the catalogue too.
    p.main().MenuAddGame->trigger();
    QTRY_COMPARE(p.prompter.texts(Kind::OpenFile).size(), 1);
    p.main().MenuEditIni->trigger();
    TKVEditForm &edit = p.edit();

    edit.EditGamesTreeView->selectNode(p.node(u"Shooters"_s));
    edit.NameEdit->setText(u"Action"_s);
    edit.EditGamesTreeViewDragDrop(p.node(u"Quake"_s), QModelIndex());
    edit.ApplyButton->click();

    QCOMPARE(describe(p.main().rootList()), u"Abe, Action[Doom], Zork, Quake"_s);
    QCOMPARE(p.buttons(), (QStringList{u"Default"_s, u"Action"_s}));
    QCOMPARE(p.gameRows(), (QStringList{u"Abe"_s, u"Zork"_s, u"Quake"_s}));
    QCOMPARE(p.trayItems(), (QStringList{u"Abe"_s, u"Action"_s, u"Zork"_s, u"Quake"_s}));
    QCOMPARE(describeTree(p.add().treeModel()), u"Abe, Action[Doom], Zork, Quake"_s);
    QCOMPARE(p.add().treeModel().entry(p.add().treeModel().index(0, 0)),
             p.main().rootList().Items(0));
    // The dialog goes on with its own copy.
    QVERIFY(edit.isVisible());
    QVERIFY(edit.WorkingList->Items(0) != p.main().rootList().Items(0));

    // The category's games in the list when its button is clicked.
    QVERIFY(p.main().GameCatToolbar->click(1));
    QCOMPARE(p.gameRows(), QStringList{u"Doom"_s});
    edit.OKButton->click();
    QVERIFY(!edit.isVisible());
    QCOMPARE(p.prompter.texts(Kind::Error), QStringList());
}

void TestEditGamelistsWindow::saveErrorLeavesTheViewsOnTheCatalogueInMemory()
{
    Program p;
    p.main().MenuEditIni->trigger();
    TKVEditForm &edit = p.edit();
    edit.EditGamesTreeView->selectNode(p.node(u"Shooters"_s));
    edit.NameEdit->setText(u"Action"_s);
    edit.FileEdit->setText(p.dir.filePath(u"missing/Action.ini"_s));

    edit.OKButton->click();

    QCOMPARE(p.prompter.texts(Kind::Error).size(), 1);
    QVERIFY(edit.isVisible());
    // Nothing was read back; the views show the catalogue as it is in memory.
    QCOMPARE(describe(p.main().rootList()), u"Abe, Action[Doom, Quake], Zork"_s);
    QCOMPARE(p.buttons(), (QStringList{u"Default"_s, u"Action"_s}));
    QVERIFY(p.main().GameCatToolbar->click(1));
    QCOMPARE(p.gameRows(), (QStringList{u"Doom"_s, u"Quake"_s}));
    edit.CancelButton->click();
}

void TestEditGamelistsWindow::listColoursAreTheSettingsColours()
{
    Program p;
    p.main().Settings.ListColor = TColors::rgb(10, 20, 30);
    p.main().Settings.ListTextColor = TColors::system(13); // clHighlight

    p.main().MenuEditIni->trigger();
    const QPalette theme = QApplication::palette("QLineEdit");
    TKVEditForm &edit = p.edit();
    for (const QLineEdit *field :
         {edit.FileEdit, edit.NameEdit, edit.ParameterEdit, edit.Picker->iconEdit()}) {
        QCOMPARE(field->palette().color(QPalette::Base), QColor(10, 20, 30));
        QCOMPARE(field->palette().color(QPalette::Text), theme.color(QPalette::Highlight));
    }
    edit.CancelButton->click();
}

KELVARO_TEST_MAIN(TestEditGamelistsWindow)
#include "tst_editgamelistswindow.moc"

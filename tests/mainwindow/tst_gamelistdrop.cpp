// Files dropped onto the game list of the main window: the games they become, the list
// files they are saved to, and the drag that brings them.
#include "catalogue/GameClasses.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/FileDropTarget.h"
#include "mainwindow/GameListDrop.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Shortcut.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/IconFixtures.h"
#include "support/ShortcutFixtures.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

Q_DECLARE_METATYPE(DroppedGame)
Q_DECLARE_METATYPE(TLinkInfoW)
Q_DECLARE_METATYPE(PathSyntax)
Q_DECLARE_METATYPE(DroppedKind)

namespace {

const bool Unix = QDir::separator() == u'/';

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A shortcut to a Windows program with arguments and, when given, an icon of its own.
QByteArray windowsShortcut(const QString &target, const QString &arguments = {},
                           const QString &icon = {}, int iconIndex = 0)
{
    ShortcutFixtures::Shortcut s;
    s.linkInfo = ShortcutFixtures::LinkInfo{target, {}, {}, {}, true};
    s.workingDir = u"C:\\Somewhere\\Else"_s; // not used by the drop
    if (!arguments.isEmpty())
        s.arguments = arguments;
    if (!icon.isEmpty())
        s.iconLocation = icon;
    s.iconIndex = iconIndex;
    return ShortcutFixtures::shortcutFile(s);
}

struct Harness
{
    Harness() : form(prompter, launcher, TKVMainForm::Setup{programDir(), std::nullopt})
    {
        form.gameListDrop().setShiftQuery([this] {
            ++shiftQueries;
            return shiftAnswers.isEmpty() ? false : shiftAnswers.takeFirst();
        });
    }

    QString programDir() const { return native(dir.path() + u'/'); }
    QString path(const QString &name) const { return native(dir.filePath(name)); }

    // Kelvaro.ini: the game Moria and the category Shooters with the game Doom.
    bool writeCatalogue()
    {
        return writeListFile(path(u"Kelvaro.ini"_s),
                             gameSection(u"Moria"_s, path(u"moria.exe"_s)) +
                                 categorySection(u"Shooters"_s, u"Shooters.ini"_s)) &&
               writeListFile(path(u"Shooters.ini"_s), gameSection(u"Doom"_s));
    }
    // A file to drop, below "drop/".
    QString file(const QString &name, const QByteArray &bytes = "data")
    {
        const QString p = path(u"drop/"_s + name);
        if (!writeFile(p, bytes))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }

    QStringList rows() const
    {
        QStringList result;
        const TGameListModel *model = form.GameListView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data().toString();
        return result;
    }
    // The catalogue as the list files now hold it.
    QString onDisk() const
    {
        FakeCatalogueHost disk(programDir());
        ReadGameLists(disk);
        return describe(disk.root);
    }
    // The games of a list file, field by field.
    QList<DroppedGame> gamesOnDisk(const QString &listFile) const
    {
        TGameList list(u"list"_s, QString(), path(listFile));
        ReadListFile(list, 1, programDir());
        QList<DroppedGame> result;
        for (const auto &entry : list.Entries) {
            if (const auto *game = dynamic_cast<const TGame *>(entry.get()))
                result.append({game->Name, game->FileName, game->GamePath, game->GameParams,
                               game->IconLocation});
        }
        return result;
    }

    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShellLauncher launcher;
    TKVMainForm form;
    QList<bool> shiftAnswers; // the Shift key at each question, in order; then up
    int shiftQueries = 0;
};

// Drags the files over the game list's rows and drops them there, as a file manager
// does; true when the list took them.
bool dragAndDrop(Harness &h, const QStringList &files)
{
    QWidget *viewport = h.form.GameListView->activeView()->viewport();
    const QPoint at = viewport->rect().center();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// The games that DroppedFileGame makes of plain files, the way the window stores them.
DroppedGame plainFileGame(const QString &name, const QString &path)
{
    return {name, path, native(QFileInfo(path).absolutePath()) + QDir::separator(), QString(),
            path + u",0"_s};
}

} // namespace

class TestGameListDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileGame_data();
    void fileGame();
    void shortcutGame_data();
    void shortcutGame();
    void kindOfDroppedFile_data();
    void kindOfDroppedFile();
    void draggedLocalFiles_data();
    void draggedLocalFiles();

    void dropBecomesGamesInDropOrder();
    void dropOntoACategory();
    void shiftDeletesTheShortcutHandledWhileItIsDown();
    void brokenShortcutEndsTheDrop();
    void failedSaveReportedOnceShortcutsKept_data();
    void failedSaveReportedOnceShortcutsKept();
    void autoSortSortsTheDroppedGames();
    void desktopEntryBecomesAGame();
    void dragOfLocalFilesIsAcceptedAsACopy();
};

void TestGameListDrop::fileGame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<PathSyntax>("syntax");
    QTest::addColumn<DroppedGame>("game");

    const auto W = PathSyntax::Windows;
    const auto U = PathSyntax::Unix;
    QTest::newRow("program onto Default")
        << u"D:\\Games\\Foo\\foo.exe"_s << W
        << DroppedGame{u"foo"_s, u"D:\\Games\\Foo\\foo.exe"_s, u"D:\\Games\\Foo\\"_s, u""_s,
                       u"D:\\Games\\Foo\\foo.exe,0"_s};
    QTest::newRow("several dots") << u"/games/my.game.exe"_s << U
                                  << DroppedGame{u"my.game"_s, u"/games/my.game.exe"_s,
                                                 u"/games/"_s, u""_s, u"/games/my.game.exe,0"_s};
    QTest::newRow("no extension") << u"D:\\Games\\Foo\\README"_s << W
                                  << DroppedGame{u"README"_s, u"D:\\Games\\Foo\\README"_s,
                                                 u"D:\\Games\\Foo\\"_s, u""_s,
                                                 u"D:\\Games\\Foo\\README,0"_s};
    QTest::newRow("folder") << u"/games/Foo.v2"_s << U
                            << DroppedGame{u"Foo"_s, u"/games/Foo.v2"_s, u"/games/"_s, u""_s,
                                           u"/games/Foo.v2,0"_s};
    QTest::newRow("in a drive's root")
        << u"C:\\setup.exe"_s << W
        << DroppedGame{u"setup"_s, u"C:\\setup.exe"_s, u"C:\\"_s, u""_s, u"C:\\setup.exe,0"_s};
    QTest::newRow("shortcut named in upper case")
        << u"/desk/Foo.LNK"_s << U
        << DroppedGame{u"Foo"_s, u"/desk/Foo.LNK"_s, u"/desk/"_s, u""_s, u"/desk/Foo.LNK,0"_s};
}

void TestGameListDrop::fileGame()
{
    QFETCH(QString, path);
    QFETCH(PathSyntax, syntax);
    QFETCH(DroppedGame, game);
    QCOMPARE(DroppedFileGame(path, syntax), game);
}

void TestGameListDrop::shortcutGame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<DroppedKind>("kind");
    QTest::addColumn<TLinkInfoW>("info");
    QTest::addColumn<QString>("title");
    QTest::addColumn<PathSyntax>("syntax");
    QTest::addColumn<DroppedGame>("game");

    const auto W = PathSyntax::Windows;
    const auto U = PathSyntax::Unix;
    const auto lnk = DroppedKind::WindowsShortcut;
    const auto entry = DroppedKind::DesktopEntry;
    const TLinkInfoW quake{.Path = u"C:\\Games\\Quake\\quake.exe"_s,
                           .Arguments = u"-game ctf"_s,
                           .Description = u"Quake"_s,
                           .WorkingDirectory = u"C:\\Other"_s,
                           .IconPath = u"C:\\Games\\Quake\\q.ico"_s,
                           .IconIndex = 3};
    TLinkInfoW noIcon = quake;
    noIcon.IconPath.clear();
    noIcon.IconIndex = 7;
    TLinkInfoW resourceIcon = quake;
    resourceIcon.IconIndex = -101;

    QTest::newRow("arguments and own icon")
        << u"D:\\Links\\Quake.lnk"_s << lnk << quake << u""_s << W
        << DroppedGame{u"Quake"_s, u"C:\\Games\\Quake\\quake.exe"_s, u"C:\\Games\\Quake\\"_s,
                       u"-game ctf"_s, u"C:\\Games\\Quake\\q.ico,3"_s};
    QTest::newRow("no icon of its own")
        << u"D:\\Links\\Quake.lnk"_s << lnk << noIcon << u""_s << W
        << DroppedGame{u"Quake"_s, u"C:\\Games\\Quake\\quake.exe"_s, u"C:\\Games\\Quake\\"_s,
                       u"-game ctf"_s, u"C:\\Games\\Quake\\quake.exe,0"_s};
    QTest::newRow("icon by resource identifier")
        << u"D:\\Links\\Quake.lnk"_s << lnk << resourceIcon << u""_s << W
        << DroppedGame{u"Quake"_s, u"C:\\Games\\Quake\\quake.exe"_s, u"C:\\Games\\Quake\\"_s,
                       u"-game ctf"_s, u"C:\\Games\\Quake\\q.ico,-101"_s};
    QTest::newRow("Windows target read on Unix")
        << u"/home/u/Desktop/Quake 2.lnk"_s << lnk << quake << u""_s << U
        << DroppedGame{u"Quake 2"_s, u"C:\\Games\\Quake\\quake.exe"_s, u"C:\\Games\\Quake\\"_s,
                       u"-game ctf"_s, u"C:\\Games\\Quake\\q.ico,3"_s};
    QTest::newRow("target mapped through a Wine prefix")
        << u"/p/drive_c/users/Public/Desktop/Quake.lnk"_s << lnk
        << TLinkInfoW{.Path = u"/p/drive_c/Games/Quake/quake.exe"_s} << u""_s << U
        << DroppedGame{u"Quake"_s, u"/p/drive_c/Games/Quake/quake.exe"_s,
                       u"/p/drive_c/Games/Quake/"_s, u""_s,
                       u"/p/drive_c/Games/Quake/quake.exe,0"_s};
    QTest::newRow("desktop entry: its Name, its working directory")
        << u"/apps/org.example.Chess.desktop"_s << entry
        << TLinkInfoW{.Path = u"/usr/games/chess"_s,
                      .Arguments = u"--level 'Two Words'"_s,
                      .WorkingDirectory = u"/srv/chess"_s,
                      .IconPath = u"/apps/org.example.Chess.desktop"_s}
        << u"Échecs"_s << U
        << DroppedGame{u"Échecs"_s, u"/usr/games/chess"_s, u"/srv/chess/"_s,
                       u"--level 'Two Words'"_s, u"/apps/org.example.Chess.desktop,0"_s};
    QTest::newRow("desktop entry without Name or Path")
        << u"/apps/org.example.Chess.desktop"_s << entry
        << TLinkInfoW{.Path = u"/usr/games/chess"_s} << u""_s << U
        << DroppedGame{u"org.example.Chess"_s, u"/usr/games/chess"_s, u"/usr/games/"_s, u""_s,
                       u"/usr/games/chess,0"_s};
    QTest::newRow("link to an address")
        << u"/apps/Half-Life.desktop"_s << entry
        << TLinkInfoW{.Path = u"steam://rungameid/70"_s, .IconPath = u"/icons/hl.png"_s}
        << u"Half-Life"_s << U
        << DroppedGame{u"Half-Life"_s, u"steam://rungameid/70"_s, u""_s, u""_s,
                       u"/icons/hl.png,0"_s};
}

void TestGameListDrop::shortcutGame()
{
    QFETCH(QString, path);
    QFETCH(DroppedKind, kind);
    QFETCH(TLinkInfoW, info);
    QFETCH(QString, title);
    QFETCH(PathSyntax, syntax);
    QFETCH(DroppedGame, game);
    QCOMPARE(DroppedShortcutGame(path, kind, info, title, syntax), game);
}

void TestGameListDrop::kindOfDroppedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DroppedKind>("kind");

    QTest::newRow("Foo.lnk") << u"Foo.lnk"_s << DroppedKind::WindowsShortcut;
    QTest::newRow("Foo.LNK") << u"Foo.LNK"_s << DroppedKind::File;
    QTest::newRow("Foo.Lnk") << u"Foo.Lnk"_s << DroppedKind::File;
    QTest::newRow("my.game.lnk") << u"my.game.lnk"_s << DroppedKind::WindowsShortcut;
    QTest::newRow("game.desktop") << u"game.desktop"_s
                                  << (Unix ? DroppedKind::DesktopEntry : DroppedKind::File);
    QTest::newRow("game.DESKTOP") << u"game.DESKTOP"_s << DroppedKind::File;
    QTest::newRow("game.desktop.bak") << u"game.desktop.bak"_s << DroppedKind::File;
    QTest::newRow("in a folder named .lnk") << u"links.lnk/readme"_s << DroppedKind::File;
    QTest::newRow("foo.exe") << u"foo.exe"_s << DroppedKind::File;
}

void TestGameListDrop::kindOfDroppedFile()
{
    QFETCH(QString, name);
    QFETCH(DroppedKind, kind);
    QCOMPARE(DroppedKindOf(native(u"/games/"_s + name)), kind);
}

void TestGameListDrop::draggedLocalFiles_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("files"); // {"-"}: refused

    const QString a = native(u"/games/a b.exe"_s);
    const QString folder = native(u"/games/Saves"_s);
    QTest::newRow("local files, in order") << QList<QUrl>{QUrl::fromLocalFile(u"/games/a b.exe"_s),
                                                          QUrl::fromLocalFile(u"/games/Saves/"_s)}
                                           << u""_s << QStringList{a, folder};
    QTest::newRow("a web address among them")
        << QList<QUrl>{QUrl::fromLocalFile(u"/games/a b.exe"_s), QUrl(u"https://example.org/"_s)}
        << u""_s << QStringList{u"-"_s};
    QTest::newRow("a remote file")
        << QList<QUrl>{QUrl(u"sftp://host/games/a.exe"_s)} << u""_s << QStringList{u"-"_s};
    QTest::newRow("text only") << QList<QUrl>{} << u"/games/a b.exe"_s << QStringList{u"-"_s};
}

void TestGameListDrop::draggedLocalFiles()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const std::optional<QStringList> found = DraggedLocalFiles(&data);
    if (files == QStringList{u"-"_s})
        QVERIFY(!found);
    else
        QCOMPARE(found.value_or(QStringList{u"none"_s}), files);
}

void TestGameListDrop::dropBecomesGamesInDropOrder()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.form.GameListView->selectRow(0));

    const QString program = h.file(u"hexen.exe"_s);
    const QString dots = h.file(u"my.game.exe"_s);
    const QString bare = h.file(u"README"_s);
    const QString folder = h.path(u"drop/Saves.v2"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString ownIcon =
        h.file(u"Quake.lnk"_s, windowsShortcut(u"C:\\Games\\Quake\\quake.exe"_s, u"-game ctf"_s,
                                               u"C:\\Games\\Quake\\q.ico"_s, 3));
    const QString noIcon = h.file(u"Doom Launcher.lnk"_s, windowsShortcut(u"C:\\Doom\\doom.exe"_s));
    const QString upper = h.file(u"Foo.LNK"_s, windowsShortcut(u"C:\\Foo\\foo.exe"_s));

    h.form.TakeDroppedFiles({program, dots, bare, folder, ownIcon, noIcon, upper});

    QVERIFY2(h.prompter.records.isEmpty(),
             qPrintable(h.prompter.texts(FakePrompter::Kind::Error).join(u'\n')));
    QCOMPARE(h.onDisk(), u"Moria, Shooters[Doom], hexen, my.game, README, Saves, Quake, "
                         u"Doom Launcher, Foo"_s);
    const QList<DroppedGame> games = h.gamesOnDisk(u"Kelvaro.ini"_s);
    QCOMPARE(games.size(), 8);
    QCOMPARE(games[1], plainFileGame(u"hexen"_s, program));
    QCOMPARE(games[2], plainFileGame(u"my.game"_s, dots));
    QCOMPARE(games[3], plainFileGame(u"README"_s, bare));
    QCOMPARE(games[4], plainFileGame(u"Saves"_s, folder));
    QCOMPARE(games[5],
             (DroppedGame{u"Quake"_s, u"C:\\Games\\Quake\\quake.exe"_s, u"C:\\Games\\Quake\\"_s,
                          u"-game ctf"_s, u"C:\\Games\\Quake\\q.ico,3"_s}));
    QCOMPARE(games[6], (DroppedGame{u"Doom Launcher"_s, u"C:\\Doom\\doom.exe"_s, u"C:\\Doom\\"_s,
                                    u""_s, u"C:\\Doom\\doom.exe,0"_s}));
    QCOMPARE(games[7], plainFileGame(u"Foo"_s, upper));
    // Without Shift the shortcuts stay; "Foo.LNK" was not read, so Shift was not asked.
    QCOMPARE(h.shiftQueries, 2);
    QVERIFY(QFile::exists(ownIcon) && QFile::exists(noIcon) && QFile::exists(upper));

    // Read again and shown: the same button, the same row selected.
    QCOMPARE(h.rows(), QStringList({u"Moria"_s, u"hexen"_s, u"my.game"_s, u"README"_s, u"Saves"_s,
                                    u"Quake"_s, u"Doom Launcher"_s, u"Foo"_s}));
    QCOMPARE(h.form.catalogueViews().ShownList(), h.form.RootList.get());
    QVERIFY(h.form.GameCatToolbar->button(0)->isChecked());
    QCOMPARE(h.form.GameListView->currentRow(), 0);

    // The games start what they were made of.
    QVERIFY(h.form.GameListView->selectRow(5));
    h.form.StartButtonClick();
    QCOMPARE(h.launcher.records.size(), 1);
    QCOMPARE(h.launcher.records[0].file, u"C:\\Games\\Quake\\quake.exe"_s);
    QCOMPARE(h.launcher.records[0].parameters.value_or(u"none"_s), u"-game ctf "_s);
    QCOMPARE(h.launcher.records[0].directory.value_or(u"none"_s), u"C:\\Games\\Quake\\"_s);
}

void TestGameListDrop::dropOntoACategory()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    h.form.GameCatToolbar->click(1);
    QVERIFY(h.form.GameListView->selectRow(0));
    const QByteArray root = readFile(h.path(u"Kelvaro.ini"_s));

    const QString quake = h.file(u"quake.exe"_s);
    h.form.TakeDroppedFiles({quake, h.file(u"hexen.exe"_s)});

    QCOMPARE(h.onDisk(), u"Moria, Shooters[Doom, quake, hexen]"_s);
    QCOMPARE(h.gamesOnDisk(u"Shooters.ini"_s).at(1), plainFileGame(u"quake"_s, quake));
    QCOMPARE(readFile(h.path(u"Kelvaro.ini"_s)), root);
    QCOMPARE(h.form.catalogueViews().ShownButtonIndex(), 1);
    QVERIFY(h.form.GameCatToolbar->button(1)->isChecked());
    QCOMPARE(h.rows(), QStringList({u"Doom"_s, u"quake"_s, u"hexen"_s}));
    QCOMPARE(h.form.GameListView->currentRow(), 0);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestGameListDrop::shiftDeletesTheShortcutHandledWhileItIsDown()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    const QString first = h.file(u"First.lnk"_s, windowsShortcut(u"C:\\One\\one.exe"_s));
    const QString program = h.file(u"two.exe"_s);
    const QString second = h.file(u"Second.lnk"_s, windowsShortcut(u"C:\\Two\\two.exe"_s));
    QStringList files{first, program, second};
    QString entry;
    if (IsShortcutExtension(u".desktop")) {
        entry = h.file(u"org.example.Third.desktop"_s,
                       "[Desktop Entry]\nName=Third\nExec=/opt/third/run\n");
        files.append(entry);
    }
    // Shift is up while the first shortcut is handled, then down.
    h.shiftAnswers = {false, true, true};

    h.form.TakeDroppedFiles(files);

    QCOMPARE(h.shiftQueries, 2); // once per Windows shortcut
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(program));
    QVERIFY(!QFile::exists(second));
    // A desktop entry is never deleted.
    if (!entry.isEmpty())
        QVERIFY(QFile::exists(entry));
    QCOMPARE(h.rows().mid(0, 4), QStringList({u"Moria"_s, u"First"_s, u"two"_s, u"Second"_s}));
    QCOMPARE(h.gamesOnDisk(u"Kelvaro.ini"_s).at(3).FileName, u"C:\\Two\\two.exe"_s);
    QVERIFY(h.prompter.records.isEmpty());
}

void TestGameListDrop::brokenShortcutEndsTheDrop()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    QVERIFY(h.form.GameListView->selectRow(0));
    const TGameEntry *moria = h.form.RootList->Items(0);
    // The first file is an icon file named like a program: its icon is loaded at once.
    const QString first =
        h.file(u"first.exe"_s, IconFixtures::icoFile({IconFixtures::Image{.color = Qt::blue}}));
    const QString broken = h.file(u"Broken.lnk"_s, QByteArray("L\0\0\0not a shortcut", 18));
    const QString third = h.file(u"third.exe"_s);

    // Through the window's handler boundary, as a drop arrives.
    QVERIFY(dragAndDrop(h, {first, broken, third}));
    QTRY_COMPARE(h.prompter.records.size(), 1);

    QCOMPARE(h.prompter.records[0].kind, FakePrompter::Kind::Error);
    QCOMPARE(h.prompter.records[0].text, broken + u" is not a valid shortcut"_s);
    // The game before it is saved, none after it.
    QCOMPARE(h.onDisk(), u"Moria, Shooters[Doom], first"_s);
    // Not read again: the same entries, the rows as they were.
    QCOMPARE(h.form.RootList->Items(0), moria);
    QCOMPARE(h.rows(), QStringList({u"Moria"_s}));
    const auto *added = dynamic_cast<const TGame *>(h.form.RootList->Items(2));
    QVERIFY(added);
    QCOMPARE(added->Name, u"first"_s);
    QCOMPARE(added->LargeIcon.image().pixelColor(16, 16), QColor(Qt::blue));
    QVERIFY(QFile::exists(broken));

    // The next re-read shows it.
    h.form.MenuReread->trigger();
    QCOMPARE(h.rows(), QStringList({u"Moria"_s, u"first"_s}));
}

void TestGameListDrop::failedSaveReportedOnceShortcutsKept_data()
{
    QTest::addColumn<int>("autoSort");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("message"); // "{root}": the root list file

    QTest::newRow("AutoSort 0") << 0 << u""_s
                                << u"Could not access {root}\n\rEnsure access is possible."_s;
    QTest::newRow("AutoSort 1") << 1 << u"KVMainForm"_s
                                << u"Error sorting List. Write-protected?"_s;
}

void TestGameListDrop::failedSaveReportedOnceShortcutsKept()
{
    QFETCH(int, autoSort);
    QFETCH(QString, owner);
    QFETCH(QString, message);
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.Settings.AutoSort = autoSort;
    h.form.readGameLists();
    const QString shortcut = h.file(u"Quake.lnk"_s, windowsShortcut(u"C:\\Quake\\quake.exe"_s));
    const QStringList files{h.file(u"one.exe"_s), shortcut, h.file(u"two.exe"_s)};
    const QString root = h.path(u"Kelvaro.ini"_s);
    h.shiftAnswers = {true};
    {
        // A longer root list file no longer fits on the disk.
        FileSizeLimit limit(readFile(root).size());
        if (!limit.active())
            QSKIP("file sizes cannot be limited here");
        h.form.TakeDroppedFiles(files);
    }

    // One message for the drop, however many files it brought.
    QCOMPARE(h.prompter.records.size(), 1);
    QCOMPARE(h.prompter.records[0].kind, FakePrompter::Kind::Message);
    QCOMPARE(h.prompter.records[0].owner, owner);
    QCOMPARE(h.prompter.records[0].caption, u"Error"_s);
    QCOMPARE(h.prompter.records[0].text, QString(message).replace(u"{root}"_s, root));
    // Read again at the end: what could not be saved is gone, and so the shortcut read
    // with Shift down is still there.
    QCOMPARE(h.rows(), QStringList({u"Moria"_s}));
    QCOMPARE(h.onDisk(), u"Moria, Shooters[Doom]"_s);
    QCOMPARE(h.shiftQueries, 1);
    QVERIFY(QFile::exists(shortcut));
}

void TestGameListDrop::autoSortSortsTheDroppedGames()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.Settings.AutoSort = 1;
    h.form.readGameLists();

    h.form.TakeDroppedFiles(
        {h.file(u"Zork.exe"_s), h.file(u"Abe.exe"_s), h.file(u"Frogger.exe"_s)});

    // Categories keep their places; the games around them are in name order.
    QCOMPARE(h.onDisk(), u"Abe, Shooters[Doom], Frogger, Moria, Zork"_s);
    QCOMPARE(h.rows(), QStringList({u"Abe"_s, u"Frogger"_s, u"Moria"_s, u"Zork"_s}));
    QVERIFY(h.prompter.records.isEmpty());
}

void TestGameListDrop::desktopEntryBecomesAGame()
{
    if (!IsShortcutExtension(u".desktop"))
        QSKIP("desktop entries are no shortcuts on this system");
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    const bool hadLanguage = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray language = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    const QString entry = h.file(
        u"org.example.Chess.desktop"_s,
        "[Desktop Entry]\nType=Application\nName=Chess\nName[de]=Schach\n"
        "Exec=/opt/chess/run --level \"Two Words\" %U\nPath=/srv/chess\nIcon=chess-theme-icon\n");
    const QString link = h.file(u"hl.desktop"_s, "[Desktop Entry]\nType=Link\nName=Half-Life\n"
                                                 "URL=steam://rungameid/70\nIcon=/icons/hl.png\n");
    h.form.TakeDroppedFiles({entry, link});
    if (hadLanguage)
        qputenv("LC_ALL", language);
    else
        qunsetenv("LC_ALL");

    QVERIFY(h.prompter.records.isEmpty());
    const QList<DroppedGame> games = h.gamesOnDisk(u"Kelvaro.ini"_s);
    QCOMPARE(games.size(), 3);
    QCOMPARE(games[1], (DroppedGame{u"Schach"_s, u"/opt/chess/run"_s, u"/srv/chess/"_s,
                                    u"--level 'Two Words'"_s, entry + u",0"_s}));
    QCOMPARE(games[2], (DroppedGame{u"Half-Life"_s, u"steam://rungameid/70"_s, u""_s, u""_s,
                                    u"/icons/hl.png,0"_s}));

    QVERIFY(h.form.GameListView->selectRow(1));
    h.form.StartButtonClick();
    QCOMPARE(h.launcher.records.size(), 1);
    QCOMPARE(h.launcher.records[0].file, u"/opt/chess/run"_s);
    QCOMPARE(h.launcher.records[0].parameters.value_or(u"none"_s), u"--level 'Two Words' "_s);
    QCOMPARE(h.launcher.records[0].directory.value_or(u"none"_s), u"/srv/chess/"_s);
}

void TestGameListDrop::dragOfLocalFilesIsAcceptedAsACopy()
{
    Harness h;
    QVERIFY(h.writeCatalogue());
    h.form.readGameLists();
    h.form.resize(300, 400);
    h.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.form));
    // The drag arrives where the list shows its rows and goes up to the list itself.
    QWidget *viewport = h.form.GameListView->activeView()->viewport();
    const QPoint at = viewport->rect().center();
    const QString program = h.file(u"doom.exe"_s);

    const auto enter = [&](const QMimeData &data, Qt::DropActions actions) {
        QDragEnterEvent event(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(program)});
    QCOMPARE(enter(files, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction), Qt::CopyAction);
    QCOMPARE(enter(files, Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
    // Taken as a move, the source would delete the file.
    QCOMPARE(enter(files, Qt::MoveAction), Qt::IgnoreAction);
    QMimeData web;
    web.setUrls({QUrl::fromLocalFile(program), QUrl(u"https://example.org/game.exe"_s)});
    QCOMPARE(enter(web, Qt::CopyAction), Qt::IgnoreAction);
    QMimeData text;
    text.setText(program);
    QCOMPARE(enter(text, Qt::CopyAction), Qt::IgnoreAction);

    // A drop of anything else is refused and adds nothing.
    QDropEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.form.GameListView, &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(enter(files, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.form.GameListView, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The files are taken once the drop has been answered.
    QCOMPARE(h.rows(), QStringList({u"Moria"_s}));
    QTRY_COMPARE(h.rows(), QStringList({u"Moria"_s, u"doom"_s}));
    QVERIFY(QFile::exists(program));
    QVERIFY(h.prompter.records.isEmpty());
}

KELVARO_TEST_MAIN(TestGameListDrop)
#include "tst_gamelistdrop.moc"

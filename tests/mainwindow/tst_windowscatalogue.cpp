// A catalogue written on Windows, copied to this system with its games installed in a
// Wine prefix: it reads, shows and saves as it did on Windows.
#include "catalogue/CatalogueIO.h"
#include "catalogue/EntryPaths.h"
#include "catalogue/GameClasses.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "platform/KelvaroError.h"

#include "support/CatalogueFixtures.h"
#include "support/IconFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// Restores an environment variable when it goes.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The catalogue's host, rebuilding the views after every read as the main window does.
class Host : public FakeCatalogueHost
{
public:
    using FakeCatalogueHost::FakeCatalogueHost;
    TCatalogueViews *views = nullptr;
    void rebuildCategoryBar() override
    {
        FakeCatalogueHost::rebuildCategoryBar();
        if (views)
            views->RebuildCategoryBar();
    }
};

QByteArray icon(QColor colour)
{
    return IconFixtures::icoFile({{16, 16, 32, colour}, {32, 32, 32, colour}});
}

// Every file under the directory with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &directory)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readFile(path));
    }
    return files;
}

// The games of the list and of its categories, at every depth.
void collectGames(const TGameList &list, QList<std::pair<const TGame *, const TGameList *>> &out)
{
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
            collectGames(*category, out);
        else
            out.append({static_cast<const TGame *>(entry.get()), &list});
    }
}

} // namespace

class TestWindowsCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsShowsAndSavesAsOnWindows_data();
    void readsShowsAndSavesAsOnWindows();
};

void TestWindowsCatalogue::readsShowsAndSavesAsOnWindows_data()
{
    QTest::addColumn<bool>("insidePrefix");
    // The launcher was installed in the prefix and ran under Wine; its catalogue stays there.
    QTest::newRow("catalogue inside the prefix") << true;
    // The catalogue was copied to a directory of its own; WINEPREFIX names the prefix.
    QTest::newRow("catalogue elsewhere, WINEPREFIX") << false;
}

void TestWindowsCatalogue::readsShowsAndSavesAsOnWindows()
{
    QFETCH(bool, insidePrefix);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    const QString prefix = root + u"/prefix"_s;
    const QString driveC = prefix + u"/drive_c"_s;
    const QString programDir =
        insidePrefix ? driveC + u"/Program Files/Kelvaro/"_s : root + u"/launcher/"_s;
    // Nothing of the user's own Wine set-up takes part.
    const ScopedEnv winePrefix("WINEPREFIX", insidePrefix ? QByteArray() : prefix.toLocal8Bit());
    const ScopedEnv home("HOME", (root + u"/home"_s).toLocal8Bit());

    // The files on disk, in the case their installers chose.
    QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
    QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
    for (const QString &program :
         {driveC + u"/Games/Doom/Doom.exe"_s, programDir + u"Games/zork.exe"_s,
          programDir + u"Games/Quake/quake.exe"_s, driveC + u"/Kelvaro Lists/Speed.exe"_s,
          driveC + u"/Games/Prince/PRINCE.EXE"_s})
        QVERIFY2(writeFile(program, "MZ"), qPrintable(program));
    const QList<std::pair<QString, QColor>> icons = {
        {driveC + u"/Games/Doom/DOOM.ICO"_s, Qt::red},
        {programDir + u"Games/Zork.ico"_s, Qt::green},
        {programDir + u"icons/shooters.ico"_s, Qt::blue},
        {programDir + u"Games/Quake/Quake.ico"_s, Qt::yellow},
        {driveC + u"/Kelvaro Lists/speed.ico"_s, Qt::cyan},
        {driveC + u"/Games/Prince/prince.ico"_s, Qt::magenta},
    };
    for (const auto &[file, colour] : icons)
        QVERIFY(writeFile(file, icon(colour)));

    // The list files as the launcher wrote them on Windows.
    QVERIFY(writeListFile(
        programDir + u"Kelvaro.ini"_s,
        gameSection(u"Doom"_s, u"C:\\GAMES\\Doom\\DOOM.exe"_s, u"C:\\Games\\DOOM\\"_s, u"-warp 1"_s,
                    u"C:\\Games\\Doom\\doom.ico,0"_s) +
            gameSection(u"Zork"_s, u"games\\ZORK.EXE"_s, u"Games\\"_s, QString(),
                        u"GAMES\\zork.ico"_s) +
            categorySection(u"Shooters"_s, u"Lists\\SHOOTERS.INI"_s, u"Icons\\Shooters.ICO,0"_s) +
            categorySection(u"Racing"_s, u"C:\\Kelvaro Lists\\racing.ini"_s, u"DEFAULTCATICON"_s)));
    QVERIFY(writeListFile(programDir + u"lists/Shooters.ini"_s,
                          gameSection(u"Quake"_s, u"..\\Games\\Quake\\QUAKE.EXE"_s,
                                      u"..\\games\\quake"_s, QString(),
                                      u"..\\GAMES\\QUAKE\\quake.ico"_s) +
                              categorySection(u"Classics"_s, u"c:/kelvaro lists/CLASSICS.INI"_s)));
    QVERIFY(writeListFile(
        driveC + u"/Kelvaro Lists/Racing.ini"_s,
        gameSection(u"Speed"_s, u"speed.EXE"_s, QString(), QString(), u"SPEED.ICO"_s)));
    QVERIFY(writeListFile(driveC + u"/Kelvaro Lists/Classics.ini"_s,
                          gameSection(u"Prince"_s, u"C:\\Games\\Prince\\Prince.exe"_s,
                                      u"C:\\Games\\Prince"_s, QString(),
                                      u"C:\\GAMES\\PRINCE\\PRINCE.ICO"_s)));
    const QMap<QString, QByteArray> before = filesUnder(root);

    // Started from elsewhere.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const auto restore = qScopeGuard([&startDir] { QDir::setCurrent(startDir); });

    // The main window's catalogue views over the catalogue.
    Host host(programDir);
    QWidget window;
    auto *bar = new TCategoryBar(&window);
    auto *list = new TGameListView(&window);
    auto *status = new QListWidget(&window);
    CatalogueViewsParts parts;
    parts.categoryBar = bar;
    parts.gameList = list;
    parts.statusBox = status;
    TCatalogueViews views(host, parts, {});
    host.views = &views;
    views.readGameLists();

    // Every category and game.
    QCOMPARE(host.terminateCount, 0);
    QVERIFY(host.fakePrompter.records.isEmpty());
    QCOMPARE(describe(host.root),
             u"Doom, Zork, Shooters[Quake, Classics[Prince]], Racing[Speed]"_s);
    auto *shooters = static_cast<TGameList *>(host.root.Items(2));
    auto *classics = static_cast<TGameList *>(shooters->Items(1));
    auto *racing = static_cast<TGameList *>(host.root.Items(3));
    QCOMPARE(shooters->ListDir, programDir + u"lists/"_s);
    QCOMPARE(classics->ListDir, driveC + u"/Kelvaro Lists/"_s);
    QCOMPARE(racing->ListDir, driveC + u"/Kelvaro Lists/"_s);

    // The status box: the names as stored, every game ready.
    const auto statusOf = [&](int button, int row) {
        bar->click(button);
        list->selectRow(row);
        QStringList lines;
        for (int i = 0; i < status->count(); ++i)
            lines << status->item(i)->text();
        return lines;
    };
    QCOMPARE(statusOf(0, 0),
             QStringList({u"Game-exe: C:\\GAMES\\Doom\\DOOM.exe"_s, u"Status: Ready"_s}));
    QCOMPARE(statusOf(0, 1), QStringList({u"Game-exe: games\\ZORK.EXE"_s, u"Status: Ready"_s}));
    QCOMPARE(statusOf(1, 0),
             QStringList({u"Game-exe: ..\\Games\\Quake\\QUAKE.EXE"_s, u"Status: Ready"_s}));
    QCOMPARE(statusOf(2, 0), QStringList({u"Game-exe: speed.EXE"_s, u"Status: Ready"_s}));

    // Every program and working directory is found, at every depth.
    QList<std::pair<const TGame *, const TGameList *>> games;
    collectGames(host.root, games);
    QCOMPARE(games.size(), 5);
    for (const auto &[game, holder] : games) {
        QVERIFY2(!ResolveEntryPath(game->FileName, *holder).isEmpty(), qPrintable(game->Name));
        if (!game->GamePath.isEmpty())
            QVERIFY2(QFileInfo(ResolveEntryPath(game->GamePath, *holder)).isDir(),
                     qPrintable(game->Name));
    }

    // The icons load, each from its own file.
    const auto colourOf = [](const TGameEntry *entry) {
        return QColor(entry->LargeIcon.image().pixel(16, 16));
    };
    QCOMPARE(colourOf(host.root.Items(0)), QColor(Qt::red));
    QCOMPARE(colourOf(host.root.Items(1)), QColor(Qt::green));
    QCOMPARE(colourOf(shooters), QColor(Qt::blue));
    QCOMPARE(colourOf(shooters->Items(0)), QColor(Qt::yellow));
    QCOMPARE(colourOf(racing->Items(0)), QColor(Qt::cyan));
    QCOMPARE(colourOf(classics->Items(0)), QColor(Qt::magenta));
    QCOMPARE(QColor(host.root.Items(1)->SmallIcon.image().pixel(8, 8)), QColor(Qt::green));
    QVERIFY(host.fakePrompter.records.isEmpty());

    // Saving writes every list file back into the file it came from, byte for byte, and
    // creates no other file.
    host.root.SaveAll(host.programDir());
    QCOMPARE(filesUnder(root), before);

    // A new category whose list file is named with backslashes and another case is
    // written where the name points.
    auto arcade = std::make_unique<TGameList>(u"Arcade"_s, QString(), u"LISTS\\Arcade.ini"_s);
    arcade->Add(std::make_unique<TGame>(u"Pong"_s, u"pong.exe"_s, QString(), QString(), QString()));
    host.root.Add(std::move(arcade));
    host.root.SaveAll(host.programDir());
    QVERIFY(QFileInfo::exists(programDir + u"lists/Arcade.ini"_s));
    QVERIFY(readFile(programDir + u"Kelvaro.ini"_s)
                .contains(utf16le(u"CategoryFile=LISTS\\Arcade.ini\r\n"_s).mid(2)));
    views.readGameLists();
    QCOMPARE(describe(host.root),
             u"Doom, Zork, Shooters[Quake, Classics[Prince]], Racing[Speed], Arcade[Pong]"_s);
}

KELVARO_TEST_MAIN(TestWindowsCatalogue)
#include "tst_windowscatalogue.moc"

#include "platform/PathResolver.h"

#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using PathResolution::WindowsName;

namespace {

// Restores an environment variable when it goes.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value, bool set = true)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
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

} // namespace

// The tree the resolver is tested on, under one temporary directory:
//
//   prefix/                    a Wine prefix: dosdevices/c: -> ../drive_c, d: -> ../drive_d,
//                              e: -> ../drive_e (missing)
//     drive_c/Games/Doom/DOOM.EXE, drive_c/Games/Both.exe
//     drive_c/Program Files/Kelvaro/Racing.ini
//     drive_d/Tools/tool.exe
//   other/                     a second prefix, with a catalogue inside its drive C
//     drive_c/Games/Doom/doom.exe, drive_c/Kelvaro/
//   home/.wine/                the default prefix: drive_c/Games/Home.exe, drive_c/Games/Both.exe
//   cat/                       a catalogue outside any prefix
//     sub/Shooters.ini
//     twins/README.txt, twins/ReadMe.txt   (equal apart from case)
//     back\slash.ini           (a backslash in the name) and back/slash.ini
class TestPathResolver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void parseWindowsName_data();
    void parseWindowsName();
    void prefixOfDriveC_data();
    void prefixOfDriveC();

    void resolve_data();
    void resolve();
    void processEnvironment();
    void cacheHoldsUntilCleared();

private:
    QString path(const QString &relative) const
    {
        return relative.isEmpty() ? QString() : m_root + u'/' + relative;
    }
    bool touch(const QString &relative) const
    {
        return CatalogueFixtures::writeFile(path(relative), "x");
    }

    QTemporaryDir m_dir;
    QString m_root; // canonical: the resolver gives drive roots in canonical form
};

void TestPathResolver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    for (const char *file :
         {"prefix/drive_c/Games/Doom/DOOM.EXE", "prefix/drive_c/Games/Both.exe",
          "prefix/drive_c/Program Files/Kelvaro/Racing.ini", "prefix/drive_d/Tools/tool.exe",
          "other/drive_c/Games/Doom/doom.exe", "other/drive_c/Kelvaro/Kelvaro.ini",
          "home/.wine/drive_c/Games/Home.exe", "home/.wine/drive_c/Games/Both.exe",
          "cat/sub/Shooters.ini", "cat/twins/README.txt", "cat/twins/ReadMe.txt",
          "cat/back\\slash.ini", "cat/back/slash.ini"})
        QVERIFY2(touch(QString::fromUtf8(file)), file);
    for (const char *devices : {"prefix/dosdevices", "other/dosdevices", "home/.wine/dosdevices"})
        QVERIFY(QDir().mkpath(path(QString::fromUtf8(devices))));
    const auto link = [this](const QString &target, const QString &name) {
        return QFile::link(target, path(name));
    };
    QVERIFY(link(u"../drive_c"_s, u"prefix/dosdevices/c:"_s));
    QVERIFY(link(u"../drive_d"_s, u"prefix/dosdevices/d:"_s));
    QVERIFY(link(u"../drive_e"_s, u"prefix/dosdevices/e:"_s)); // dangling
    QVERIFY(link(u"../drive_c"_s, u"other/dosdevices/c:"_s));
    QVERIFY(link(u"../drive_c"_s, u"home/.wine/dosdevices/c:"_s));

    // Names equal apart from case only exist on a file system that tells them apart.
    if (QDir(path(u"cat/twins"_s)).entryList(QDir::Files).size() != 2)
        QSKIP("The file system does not tell names apart by case.");
}

void TestPathResolver::parseWindowsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QStringList>("components");

    using Root = WindowsName::Root;
    QTest::newRow("relative, backslashes") << u"sub\\Shooters.ini"_s << int(Root::Relative)
                                           << QString() << QStringList{u"sub"_s, u"Shooters.ini"_s};
    QTest::newRow("mixed separators, doubled, dots")
        << u"a/.\\b\\\\..\\c/"_s << int(Root::Relative) << QString()
        << QStringList{u"a"_s, u"b"_s, u".."_s, u"c"_s};
    QTest::newRow("rooted") << u"\\Games\\x.exe"_s << int(Root::Rooted) << QString()
                            << QStringList{u"Games"_s, u"x.exe"_s};
    QTest::newRow("drive") << u"C:\\Games\\x.exe"_s << int(Root::Drive) << u"c"_s
                           << QStringList{u"Games"_s, u"x.exe"_s};
    QTest::newRow("drive, slash, lower case")
        << u"d:/x"_s << int(Root::Drive) << u"d"_s << QStringList{u"x"_s};
    QTest::newRow("drive alone") << u"E:"_s << int(Root::Drive) << u"e"_s << QStringList();
    QTest::newRow("drive-relative") << u"C:Games\\x.exe"_s << int(Root::DriveRelative) << u"c"_s
                                    << QStringList{u"Games"_s, u"x.exe"_s};
    QTest::newRow("network share") << u"\\\\server\\share\\x.exe"_s << int(Root::Network)
                                   << QString() << QStringList{u"server"_s, u"share"_s, u"x.exe"_s};
    QTest::newRow("colon later is a name")
        << u"ab:c"_s << int(Root::Relative) << QString() << QStringList{u"ab:c"_s};
    QTest::newRow("digit is no drive")
        << u"1:\\x"_s << int(Root::Relative) << QString() << QStringList{u"1:"_s, u"x"_s};
    QTest::newRow("empty") << QString() << int(Root::Relative) << QString() << QStringList();
}

void TestPathResolver::parseWindowsName()
{
    QFETCH(QString, name);
    QFETCH(int, root);
    QFETCH(QString, drive);
    QFETCH(QStringList, components);

    const WindowsName parsed = PathResolution::parseWindowsName(name);
    QCOMPARE(int(parsed.root), root);
    QCOMPARE(parsed.drive.isNull() ? QString() : QString(parsed.drive), drive);
    QCOMPARE(parsed.components, components);
}

void TestPathResolver::prefixOfDriveC_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("inside") << u"/home/u/.wine/drive_c/Kelvaro/"_s << u"/home/u/.wine"_s;
    QTest::newRow("the drive itself") << u"/p/drive_c"_s << u"/p"_s;
    QTest::newRow("prefix in a prefix") << u"/a/drive_c/b/drive_c/x"_s << u"/a/drive_c/b"_s;
    QTest::newRow("not a component") << u"/p/drive_cx/y"_s << QString();
    QTest::newRow("outside") << u"/home/u/games/"_s << QString();
    QTest::newRow("at the root") << u"/drive_c/x"_s << u"/"_s;
}

void TestPathResolver::prefixOfDriveC()
{
    QFETCH(QString, directory);
    QFETCH(QString, prefix);
    QCOMPARE(PathResolution::prefixOfDriveC(directory), prefix);
}

void TestPathResolver::resolve_data()
{
    // Paths relative to the tree's root; "" for none.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("winePrefix");
    QTest::addColumn<bool>("windowsNames");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("target");

    const QString shooters = u"cat/sub/Shooters.ini"_s;
    const QString doom = u"prefix/drive_c/Games/Doom/DOOM.EXE"_s;
    const QString prefix = u"prefix"_s;
    const QString none;

    QTest::newRow("as written") << u"sub/Shooters.ini"_s << u"cat"_s << none << true << shooters
                                << shooters;
    QTest::newRow("backslashes") << u"sub\\Shooters.ini"_s << u"cat"_s << none << true << shooters
                                 << shooters;
    QTest::newRow("every component in another case")
        << u"SUB\\shooters.INI"_s << u"cat"_s << none << true << shooters << shooters;
    QTest::newRow("parent directory")
        << u"..\\SUB\\Shooters.ini"_s << u"cat/twins"_s << none << true << shooters << shooters;
    QTest::newRow("absolute, wrong case") << m_root + u"/CAT/Sub/shooters.ini"_s << u"prefix"_s
                                          << none << true << shooters << shooters;
    QTest::newRow("equal apart from case: exact wins")
        << u"twins\\ReadMe.txt"_s << u"cat"_s << none << true << u"cat/twins/ReadMe.txt"_s
        << u"cat/twins/ReadMe.txt"_s;
    QTest::newRow("equal apart from case: first sorted")
        << u"TWINS\\readme.TXT"_s << u"cat"_s << none << true << u"cat/twins/README.txt"_s
        << u"cat/twins/README.txt"_s;
    QTest::newRow("literal backslash name wins")
        << u"back\\slash.ini"_s << u"cat"_s << none << true << u"cat/back\\slash.ini"_s
        << u"cat/back\\slash.ini"_s;
    QTest::newRow("missing: target where the way ends")
        << u"SUB\\New\\Racing.ini"_s << u"cat"_s << none << true << none
        << u"cat/sub/New/Racing.ini"_s;

    QTest::newRow("drive") << u"C:\\Games\\Doom\\doom.exe"_s << u"cat"_s << prefix << true << doom
                           << doom;
    QTest::newRow("drive, slashes, lower case")
        << u"c:/games/doom/DOOM.EXE"_s << u"cat"_s << prefix << true << doom << doom;
    QTest::newRow("second drive") << u"D:\\TOOLS\\Tool.exe"_s << u"cat"_s << prefix << true
                                  << u"prefix/drive_d/Tools/tool.exe"_s
                                  << u"prefix/drive_d/Tools/tool.exe"_s;
    QTest::newRow("drive, new file")
        << u"C:\\Program Files\\KELVARO\\Arcade.ini"_s << u"cat"_s << prefix << true << none
        << u"prefix/drive_c/Program Files/Kelvaro/Arcade.ini"_s;
    QTest::newRow("drive whose link leads nowhere")
        << u"E:\\x.exe"_s << u"cat"_s << prefix << true << none << none;
    QTest::newRow("drive no prefix has")
        << u"G:\\x.exe"_s << u"cat"_s << prefix << true << none << none;
    QTest::newRow("drive-relative")
        << u"C:Games\\Both.exe"_s << u"cat"_s << prefix << true << none << none;
    QTest::newRow("network share")
        << u"\\\\server\\share\\x.exe"_s << u"cat"_s << prefix << true << none << none;

    QTest::newRow("WINEPREFIX set: its file first")
        << u"C:\\Games\\Both.exe"_s << u"cat"_s << prefix << true
        << u"prefix/drive_c/Games/Both.exe"_s << u"prefix/drive_c/Games/Both.exe"_s;
    QTest::newRow("WINEPREFIX not set: ~/.wine")
        << u"C:\\Games\\Both.exe"_s << u"cat"_s << none << true
        << u"home/.wine/drive_c/Games/Both.exe"_s << u"home/.wine/drive_c/Games/Both.exe"_s;
    QTest::newRow("WINEPREFIX set, then ~/.wine")
        << u"C:\\Games\\home.exe"_s << u"cat"_s << prefix << true
        << u"home/.wine/drive_c/Games/Home.exe"_s << u"home/.wine/drive_c/Games/Home.exe"_s;
    QTest::newRow("catalogue inside a prefix: that prefix first")
        << u"C:\\Games\\Doom\\DOOM.exe"_s << u"other/drive_c/Kelvaro"_s << prefix << true
        << u"other/drive_c/Games/Doom/doom.exe"_s << u"other/drive_c/Games/Doom/doom.exe"_s;
    QTest::newRow("catalogue inside a prefix: rooted name on its drive")
        << u"\\GAMES\\doom\\doom.exe"_s << u"other/drive_c/Kelvaro"_s << prefix << true
        << u"other/drive_c/Games/Doom/doom.exe"_s << u"other/drive_c/Games/Doom/doom.exe"_s;

    QTest::newRow("empty name") << QString() << u"cat"_s << prefix << true << none << none;
    // No name longer than a path can be names a file, however short it cleans to.
    const QString longest = u"./"_s.repeated(16375) + u"/sub/Shooters.ini"_s;
    QTest::newRow("longest name") << longest << u"cat"_s << prefix << true << shooters << shooters;
    QTest::newRow("one character longer")
        << u"."_s + longest << u"cat"_s << prefix << true << none << none;
    QTest::newRow("150,000 parts") << u"./"_s.repeated(75000) + u"sub/Shooters.ini"_s << u"cat"_s
                                   << prefix << true << none << none;
    QTest::newRow("16,000 parts, missing")
        << u"x\\"_s.repeated(15999) + u"x"_s << u"cat"_s << prefix << true << none
        << u"cat/"_s + u"x/"_s.repeated(15999) + u"x"_s;
    QTest::newRow("not reading Windows names: as written only")
        << u"SUB\\shooters.INI"_s << u"cat"_s << prefix << false << none
        << u"cat/SUB\\shooters.INI"_s;
    QTest::newRow("not reading Windows names: existing")
        << u"sub/Shooters.ini"_s << u"cat"_s << prefix << false << shooters << shooters;
}

void TestPathResolver::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(QString, winePrefix);
    QFETCH(bool, windowsNames);
    QFETCH(QString, existing);
    QFETCH(QString, target);

    PathResolver::Environment environment;
    environment.windowsNames = windowsNames;
    environment.winePrefix = path(winePrefix);
    environment.homeDir = path(u"home"_s);

    for (const bool caching : {false, true}) {
        PathResolver resolver(environment);
        resolver.setCaching(caching);
        // The base directory is taken with and without its trailing separator.
        QCOMPARE(resolver.existingPath(name, path(base)), path(existing));
        QCOMPARE(resolver.targetPath(name, path(base) + u'/'), path(target));
        QCOMPARE(resolver.existingPath(name, path(base) + u'/'), path(existing));
    }
}

void TestPathResolver::processEnvironment()
{
    const ScopedEnv prefix("WINEPREFIX", path(u"prefix"_s).toLocal8Bit());
    const ScopedEnv home("HOME", path(u"home"_s).toLocal8Bit());

    const PathResolver::Environment environment = PathResolver::Environment::fromProcess();
    QCOMPARE(environment.winePrefix, path(u"prefix"_s));
    QCOMPARE(environment.homeDir, path(u"home"_s));
    QCOMPARE(environment.windowsNames, QDir::separator() == u'/');

    // The one-call forms use it: WINEPREFIX first, then ~/.wine.
    QCOMPARE(ResolveStoredPath(u"C:\\GAMES\\BOTH.EXE"_s, path(u"cat"_s)),
             path(u"prefix/drive_c/Games/Both.exe"_s));
    QCOMPARE(ResolveStoredPath(u"C:\\Games\\Home.exe"_s, path(u"cat"_s)),
             path(u"home/.wine/drive_c/Games/Home.exe"_s));
    QCOMPARE(ResolveStoredTarget(u"C:\\Games\\New.exe"_s, path(u"cat"_s)),
             path(u"prefix/drive_c/Games/New.exe"_s));
    {
        const ScopedEnv unset("WINEPREFIX", {}, false);
        QCOMPARE(ResolveStoredPath(u"C:\\GAMES\\BOTH.EXE"_s, path(u"cat"_s)),
                 path(u"home/.wine/drive_c/Games/Both.exe"_s));
    }

    // An empty base directory stands for the current directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path(u"cat"_s)));
    const QString found = ResolveStoredPath(u"SUB\\SHOOTERS.INI"_s, QString());
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(found, path(u"cat/sub/Shooters.ini"_s));
}

void TestPathResolver::cacheHoldsUntilCleared()
{
    PathResolver::Environment environment;
    environment.windowsNames = true;
    environment.homeDir = path(u"home"_s);
    PathResolver cached(environment);
    cached.setCaching(true);
    PathResolver fresh(environment);

    const QString name = u"LATER\\Added.TXT"_s;
    QVERIFY(QDir().mkpath(path(u"cat/later"_s)));
    QCOMPARE(cached.existingPath(name, path(u"cat"_s)), QString());
    QVERIFY(touch(u"cat/later/added.txt"_s));

    // What one read learnt of a directory holds for the rest of that read.
    QCOMPARE(cached.existingPath(name, path(u"cat"_s)), QString());
    QCOMPARE(fresh.existingPath(name, path(u"cat"_s)), path(u"cat/later/added.txt"_s));
    cached.clearCache();
    QCOMPARE(cached.existingPath(name, path(u"cat"_s)), path(u"cat/later/added.txt"_s));

    // The name as written is always looked at afresh.
    QVERIFY(touch(u"cat/later/Plain.txt"_s));
    QCOMPARE(cached.existingPath(u"later/Plain.txt"_s, path(u"cat"_s)),
             path(u"cat/later/Plain.txt"_s));
    QVERIFY(QFile::remove(path(u"cat/later/added.txt"_s)));
    QVERIFY(QFile::remove(path(u"cat/later/Plain.txt"_s)));
}

KELVARO_TEST_MAIN(TestPathResolver)
#include "tst_pathresolver.moc"

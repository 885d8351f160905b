// The kinds of shortcut besides the binary Windows format: desktop entries read as
// shortcuts, and Windows shortcuts inside Wine prefixes.
#include "platform/DesktopEntryShortcut.h"
#include "platform/KelvaroError.h"
#include "platform/ProgramSearch.h"
#include "platform/Shortcut.h"
#include "platform/WinePrefixShortcut.h"
#include "support/CatalogueFixtures.h"
#include "support/ShortcutFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TLinkInfoW)

namespace {

// Sets an environment variable for as long as it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

QString errorOf(const QString &file)
{
    try {
        TLinkInfoW info;
        ResolveShortcut(file, info);
    } catch (const KelvaroError &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

class TestShortcutKinds : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        if (!CatalogueFixtures::writeFile(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void shortcutExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("shortcut");

        const bool unix = QDir::separator() == u'/';
        QTest::newRow(".lnk") << u".lnk"_s << true;
        QTest::newRow(".LNK") << u".LNK"_s << false;
        QTest::newRow(".Lnk") << u".Lnk"_s << false;
        QTest::newRow(".desktop") << u".desktop"_s << unix;
        QTest::newRow(".Desktop") << u".Desktop"_s << false;
        QTest::newRow(".url") << u".url"_s << false;
        QTest::newRow("none") << u""_s << false;
    }
    void shortcutExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(bool, shortcut);
        QCOMPARE(IsShortcutExtension(extension), shortcut);
    }

    void desktopEntryAsShortcut_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<TLinkInfoW>("expected");
        QTest::addColumn<QString>("title");

        const QString self = u"/apps/org.example.Game.desktop"_s;
        QTest::newRow("field codes")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Frozen Bubble\n"
                          "Exec=game --title=%c %f --save %U -x%d %k %i\nIcon=fb\n")
            << u"C"_s
            << TLinkInfoW{.Path = u"/usr/games/game"_s,
                          .Arguments =
                              u"'--title=Frozen Bubble' --save -x "_s + self + u" --icon fb"_s,
                          .IconPath = self}
            << u"Frozen Bubble"_s;
        // In the file, "\\" is one backslash; inside the Exec line's double quotes it
        // then escapes a quote, a "$" or a backslash.
        QTest::newRow("quoted arguments with blanks and escapes")
            << QByteArray("[Desktop Entry]\nName=G\n"
                          "Exec=\"/opt/My Game/run\" \"two words\" \"say \\\\\"hi\\\\\"\" "
                          "\"\\\\$HOME\" back\\\\\\\\slash\n")
            << u"C"_s
            << TLinkInfoW{.Path = u"/opt/My Game/run"_s,
                          .Arguments = u"'two words' 'say \"hi\"' '$HOME' 'back\\slash'"_s}
            << u"G"_s;
        QTest::newRow("working directory and comment")
            << QByteArray("[Desktop Entry]\nName=G\nComment=Pop the bubbles\n"
                          "Exec=/srv/foo/run.sh -fast\nPath=/srv/foo\n")
            << u"C"_s
            << TLinkInfoW{.Path = u"/srv/foo/run.sh"_s,
                          .Arguments = u"-fast"_s,
                          .Description = u"Pop the bubbles"_s,
                          .WorkingDirectory = u"/srv/foo"_s}
            << u"G"_s;
        QTest::newRow("localized name and comment")
            << QByteArray("[Desktop Entry]\nName=Chess\nName[de]=Schach\nComment=Play\n"
                          "Comment[de]=Spielen\nExec=game\n")
            << u"de_DE.UTF-8"_s
            << TLinkInfoW{.Path = u"/usr/games/game"_s, .Description = u"Spielen"_s} << u"Schach"_s;
        QTest::newRow("icon file")
            << QByteArray("[Desktop Entry]\nName=G\nExec=game\nIcon=/usr/share/pixmaps/g.png\n")
            << u"C"_s
            << TLinkInfoW{.Path = u"/usr/games/game"_s, .IconPath = u"/usr/share/pixmaps/g.png"_s}
            << u"G"_s;
        QTest::newRow("icon of the theme")
            << QByteArray("[Desktop Entry]\nName=G\nExec=game\nIcon=steam_icon_70\n") << u"C"_s
            << TLinkInfoW{.Path = u"/usr/games/game"_s, .IconPath = self} << u"G"_s;
        QTest::newRow("Type=Link")
            << QByteArray("[Desktop Entry]\nType=Link\nName=Half-Life\n"
                          "URL=steam://rungameid/70\nIcon=steam\nExec=ignored\nPath=/ignored\n")
            << u"C"_s << TLinkInfoW{.Path = u"steam://rungameid/70"_s, .IconPath = self}
            << u"Half-Life"_s;
        QTest::newRow("bare program not on PATH keeps its name")
            << QByteArray("[Desktop Entry]\nName=G\nExec=missing-game -x\n") << u"C"_s
            << TLinkInfoW{.Path = u"missing-game"_s, .Arguments = u"-x"_s} << u"G"_s;
        QTest::newRow("no Type is an application")
            << QByteArray("[Desktop Entry]\nExec=game\n") << u"C"_s
            << TLinkInfoW{.Path = u"/usr/games/game"_s} << u""_s;
        QTest::newRow("long texts are whole")
            << QByteArray("[Desktop Entry]\nName=G\nExec=game " + QByteArray(300, 'a') + "\n")
            << u"C"_s << TLinkInfoW{.Path = u"/usr/games/game"_s, .Arguments = QString(300, u'a')}
            << u"G"_s;
    }
    void desktopEntryAsShortcut()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, locale);
        QFETCH(TLinkInfoW, expected);
        QFETCH(QString, title);

        const auto findExecutable = [](const QString &name) {
            return name == u"game" ? u"/usr/games/game"_s : QString();
        };
        const DesktopEntryShortcut shortcut = DesktopEntryShortcutOf(
            ParseDesktopEntry(data, locale), u"/apps/org.example.Game.desktop"_s, findExecutable);
        QCOMPARE(shortcut.problem, QString());
        QCOMPARE(shortcut.info.Path, expected.Path);
        QCOMPARE(shortcut.info.Arguments, expected.Arguments);
        QCOMPARE(shortcut.info.Description, expected.Description);
        QCOMPARE(shortcut.info.WorkingDirectory, expected.WorkingDirectory);
        QCOMPARE(shortcut.info.IconPath, expected.IconPath);
        QCOMPARE(shortcut.info.IconIndex, 0);
        QCOMPARE(shortcut.title, title);
    }

    void desktopEntryThatIsNoShortcut_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("problem");

        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nName=G\nExec=game\nHidden=true\n")
                                << u"the desktop entry is hidden"_s;
        QTest::newRow("missing Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=G\n")
                                      << u"the desktop entry starts no program"_s;
        QTest::newRow("Exec of field codes only")
            << QByteArray("[Desktop Entry]\nName=G\nExec=%f %U\n")
            << u"the desktop entry starts no program"_s;
        QTest::newRow("link without URL")
            << QByteArray("[Desktop Entry]\nType=Link\nName=G\n") << u"the link has no address"_s;
        QTest::newRow("directory") << QByteArray("[Desktop Entry]\nType=Directory\nName=G\n")
                                   << u"a desktop entry of type Directory"_s;
        QTest::newRow("no entry group")
            << QByteArray("[Desktop Action x]\nExec=game\n") << u"no [Desktop Entry] group"_s;
    }
    void desktopEntryThatIsNoShortcut()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, problem);
        const DesktopEntryShortcut shortcut =
            DesktopEntryShortcutOf(ParseDesktopEntry(data, u"C"_s), u"/apps/g.desktop"_s,
                                   [](const QString &) { return u"/usr/games/game"_s; });
        QCOMPARE(shortcut.problem, problem);
    }

    void findsProgramsOnPath()
    {
#ifndef Q_OS_UNIX
        QSKIP("the search of Unix systems");
#endif
        const auto program = [this](const QString &name, bool executable) {
            const QString path = write(name, "#!/bin/sh\n");
            if (executable)
                QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeUser);
            return path;
        };
        const QString first = m_dir.filePath(u"path1"_s);
        program(u"path1/plain"_s, false);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"path1/folder"_s)));
        const QString second = m_dir.filePath(u"path2/"_s);
        const QString plain = program(u"path2/plain"_s, true);
        const QString folder = program(u"path2/folder"_s, true);
        program(u"path2/both"_s, true);
        const QString both = program(u"path1/both"_s, true);
        program(u"relative/game"_s, true);
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const ScopedVariable path("PATH",
                                  QFile::encodeName(u"relative::"_s + first + u':' + second));

        QCOMPARE(FindProgramOnPath(u"both"_s), both);      // the first folder first
        QCOMPARE(FindProgramOnPath(u"plain"_s), plain);    // not executable in the first
        QCOMPARE(FindProgramOnPath(u"folder"_s), folder);  // a folder in the first
        QCOMPARE(FindProgramOnPath(u"game"_s), QString()); // relative folders are not searched
        QCOMPARE(FindProgramOnPath(u"missing"_s), QString());
        QCOMPARE(FindProgramOnPath(u"path1/both"_s), QString());
        QCOMPARE(FindProgramOnPath(u""_s), QString());
        QVERIFY(QDir::setCurrent(current));
    }

    // ResolveShortcut on desktop entry files: the user's language, PATH and errors.
    void resolvesDesktopEntryFiles()
    {
        if (!IsShortcutExtension(u".desktop"))
            QSKIP("desktop entries are no shortcuts on this system");
        const QString bin = m_dir.filePath(u"bin"_s);
        const QString program = write(u"bin/kelvaro-test-game"_s, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeUser));
        const ScopedVariable path("PATH", QFile::encodeName(bin));
        const ScopedVariable language("LC_ALL", "fr_FR.UTF-8");

        const QString entry =
            write(u"apps/org.example.Game.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Chess\nName[fr]=\xc3\x89"
                  "checs\n"
                  "Exec=kelvaro-test-game --level \"Two Words\" %U\nIcon=/icons/chess.png\n");
        TLinkInfoW info;
        QString title;
        ResolveShortcut(entry, info, title);
        QCOMPARE(info.Path, program);
        QCOMPARE(info.Arguments, u"--level 'Two Words'"_s);
        QCOMPARE(info.IconPath, u"/icons/chess.png"_s);
        QCOMPARE(title, u"Échecs"_s);

        // The error of a broken shortcut, with the reason; `info` untouched.
        const QString hidden =
            write(u"apps/hidden.desktop"_s, "[Desktop Entry]\nName=H\nExec=h\nHidden=true\n");
        QCOMPARE(errorOf(hidden),
                 hidden + u" is not a valid shortcut (the desktop entry is hidden)"_s);
        const QString noExec = write(u"apps/noexec.desktop"_s, "[Desktop Entry]\nName=H\n");
        QCOMPARE(errorOf(noExec),
                 noExec + u" is not a valid shortcut (the desktop entry starts no program)"_s);
        const TLinkInfoW before = info;
        try {
            ResolveShortcut(hidden, info, title);
        } catch (const KelvaroError &) {
        }
        QCOMPARE(info, before);

        // Only the exact extension makes a desktop entry: this one is read as a Windows
        // shortcut, which it is not.
        const QString upper = write(u"apps/Game.DESKTOP"_s, "[Desktop Entry]\nName=G\nExec=g\n");
        QCOMPARE(errorOf(upper), upper + u" is not a valid shortcut"_s);

        const QString missing = m_dir.filePath(u"apps/missing.desktop"_s);
        QVERIFY(errorOf(missing).startsWith(u"Cannot read "_s + missing + u": "_s));
        const QString folder = m_dir.filePath(u"apps/folder.desktop"_s);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(errorOf(folder), folder + u" is not a valid shortcut"_s);
#ifdef Q_OS_UNIX
        // Opening a named pipe would wait for a writer that never comes.
        const QString fifo = m_dir.filePath(u"apps/fifo.desktop"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(errorOf(fifo), fifo + u" is not a valid shortcut"_s);
#endif
    }

    // A Windows shortcut inside a Wine prefix: its drive-letter names are the prefix's
    // files where those exist.
    void winePrefixShortcuts_data()
    {
        QTest::addColumn<QString>("shortcut"); // where the shortcut lies, below the test folder
        QTest::addColumn<TLinkInfoW>("stored");
        QTest::addColumn<TLinkInfoW>("expected"); // "{p}" stands for the prefix's drive C

        const TLinkInfoW foo{.Path = u"C:\\Games\\Foo\\foo.exe"_s,
                             .WorkingDirectory = u"C:\\Games\\Foo"_s,
                             .IconPath = u"C:\\Games\\Foo\\foo.ico"_s,
                             .IconIndex = 1};
        const TLinkInfoW mapped{.Path = u"{p}/Games/Foo/foo.exe"_s,
                                .WorkingDirectory = u"{p}/Games/Foo"_s,
                                .IconPath = u"{p}/Games/Foo/foo.ico"_s,
                                .IconIndex = 1};
        const QString desktop = u"prefix/drive_c/users/Public/Desktop/Foo.lnk"_s;

        QTest::newRow("on the prefix's desktop") << desktop << foo << mapped;
        QTest::newRow("in the prefix itself") << u"prefix/Foo.lnk"_s << foo << mapped;
        QTest::newRow("reached through the prefix's drive link")
            << u"prefix/dosdevices/c:/users/Public/Desktop/Foo.lnk"_s << foo << mapped;
        QTest::newRow("names in another case")
            << desktop
            << TLinkInfoW{.Path = u"c:\\GAMES\\foo\\FOO.EXE"_s,
                          .WorkingDirectory = u"C:/games/FOO/"_s}
            << TLinkInfoW{.Path = u"{p}/Games/Foo/foo.exe"_s,
                          .WorkingDirectory = u"{p}/Games/Foo"_s};
        const TLinkInfoW elsewhere{.Path = u"C:\\Games\\Bar\\bar.exe"_s,
                                   .WorkingDirectory = u"D:\\Games"_s,
                                   .IconPath = u"\\\\server\\share\\bar.ico"_s};
        QTest::newRow("missing file, drive the prefix lacks, network name: kept")
            << desktop << elsewhere << elsewhere;
        QTest::newRow("shortcut outside any prefix") << u"other/Foo.lnk"_s << foo << foo;
        QTest::newRow("folder with drive_c but no dosdevices")
            << u"fake/drive_c/Foo.lnk"_s << foo << foo;
        const TLinkInfoW relative{.Path = u"Games\\Foo\\foo.exe"_s,
                                  .Arguments = u"C:\\Games\\Foo\\foo.exe"_s,
                                  .Description = u"C:\\Games"_s};
        QTest::newRow("names without a drive, and other fields") << desktop << relative << relative;
    }
    void winePrefixShortcuts()
    {
        QFETCH(QString, shortcut);
        QFETCH(TLinkInfoW, stored);
        QFETCH(TLinkInfoW, expected);
#ifndef Q_OS_UNIX
        QSKIP("Wine prefixes are a matter of Unix systems");
#endif
        QTemporaryDir dir;
        const QString prefix = dir.filePath(u"prefix"_s);
        const QString driveC = prefix + u"/drive_c"_s;
        QVERIFY(CatalogueFixtures::writeFile(driveC + u"/Games/Foo/foo.exe"_s, "MZ"));
        QVERIFY(CatalogueFixtures::writeFile(driveC + u"/Games/Foo/foo.ico"_s, "ico"));
        QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
        QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
        QVERIFY(QDir().mkpath(dir.filePath(u"fake/drive_c/Games/Foo"_s)));
        QVERIFY(
            CatalogueFixtures::writeFile(dir.filePath(u"fake/drive_c/Games/Foo/foo.exe"_s), "MZ"));

        ShortcutFixtures::Shortcut s;
        s.linkInfo = ShortcutFixtures::LinkInfo{stored.Path, {}, {}, {}, true};
        if (!stored.Arguments.isEmpty())
            s.arguments = stored.Arguments;
        if (!stored.Description.isEmpty())
            s.name = stored.Description;
        if (!stored.WorkingDirectory.isEmpty())
            s.workingDir = stored.WorkingDirectory;
        if (!stored.IconPath.isEmpty())
            s.iconLocation = stored.IconPath;
        s.iconIndex = stored.IconIndex;
        const QString file = dir.filePath(shortcut);
        QVERIFY(CatalogueFixtures::writeFile(file, ShortcutFixtures::shortcutFile(s)));

        const QString canonicalC = QFileInfo(driveC).canonicalFilePath();
        for (QString *text : {&expected.Path, &expected.WorkingDirectory, &expected.IconPath})
            text->replace(u"{p}"_s, canonicalC);
        TLinkInfoW info;
        ResolveShortcut(file, info);
        QCOMPARE(info.Path, expected.Path);
        QCOMPARE(info.Arguments, expected.Arguments);
        QCOMPARE(info.Description, expected.Description);
        QCOMPARE(info.WorkingDirectory, expected.WorkingDirectory);
        QCOMPARE(info.IconPath, expected.IconPath);
        QCOMPARE(info.IconIndex, expected.IconIndex);
    }

    // A prefix kept inside another prefix's drive C maps through its own drives.
    void nestedPrefixUsesItsOwnDrives()
    {
#ifndef Q_OS_UNIX
        QSKIP("Wine prefixes are a matter of Unix systems");
#endif
        QTemporaryDir dir;
        const QString outer = dir.filePath(u"outer"_s);
        const QString inner = outer + u"/drive_c/inner"_s;
        for (const QString &prefix : {outer, inner}) {
            QVERIFY(CatalogueFixtures::writeFile(prefix + u"/drive_c/game.exe"_s, "MZ"));
            QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
            QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
        }
        QVERIFY(QDir().mkpath(inner + u"/drive_c/Desktop"_s));
        const QString file = inner + u"/drive_c/Desktop/Game.lnk"_s;
        QCOMPARE(WinePrefixOf(file), inner);
        TLinkInfoW info{.Path = u"C:\\game.exe"_s};
        MapThroughWinePrefix(info, WinePrefixOf(file));
        QCOMPARE(info.Path, QFileInfo(inner + u"/drive_c/game.exe"_s).canonicalFilePath());
    }
};

KELVARO_TEST_MAIN(TestShortcutKinds)
#include "tst_shortcutkinds.moc"

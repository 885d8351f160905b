#include "platform/KelvaroError.h"
#include "platform/ShellLinkFormat.h"
#include "platform/Shortcut.h"
#include "support/IconFixtures.h"
#include "support/ShortcutFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace ShortcutFixtures;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TLinkInfoW)

namespace {

IdList drivePath(const QString &drive, const QStringList &names, int extensionVersion = 9)
{
    return IdList{IdList::Root::MyComputer, drive, names, extensionVersion};
}

LinkInfo localInfo(const QString &path, bool unicode = false)
{
    LinkInfo info;
    info.localBasePath = path;
    info.unicode = unicode;
    return info;
}

LinkInfo networkInfo(const QString &share, const QString &suffix, bool unicode = false)
{
    LinkInfo info;
    info.netName = share;
    info.deviceName = u"Z:"_s;
    info.commonPathSuffix = suffix;
    info.unicode = unicode;
    return info;
}

// A shortcut with every part: ID list, link info with local and network forms and
// their Unicode forms, all five strings, extra blocks and an environment block.
QByteArray fullShortcut(Layout *layout = nullptr)
{
    Shortcut s = typicalShortcut();
    s.linkInfo->netName = u"\\\\fileserver\\games"_s;
    s.linkInfo->deviceName = u"Z:"_s;
    s.environmentTarget = u"%KELVARO_TEST_GAMES%\\Foo\\foo.exe"_s;
    return shortcutFile(s, layout);
}

void put16(QByteArray &data, qint64 at, quint32 value)
{
    data[at] = char(value & 0xff);
    data[at + 1] = char(value >> 8 & 0xff);
}

void put32(QByteArray &data, qint64 at, quint32 value)
{
    put16(data, at, value & 0xffff);
    put16(data, at + 2, value >> 16);
}

quint32 get32(const QByteArray &data, qint64 at)
{
    return quint32(uchar(data[at])) | quint32(uchar(data[at + 1])) << 8 |
           quint32(uchar(data[at + 2])) << 16 | quint32(uchar(data[at + 3])) << 24;
}

} // namespace

class TestShortcuts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const QByteArray &data, const QString &name = QStringLiteral("shortcut.lnk"))
    {
        const QString folder = m_dir.filePath(QString::number(++m_files));
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name;
        if (!IconFixtures::writeFile(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("KELVARO_TEST_GAMES", "D:\\Games");
        qunsetenv("KELVARO_TEST_UNSET");
    }

    void readsShortcuts_data()
    {
        QTest::addColumn<QByteArray>("file");
        // "{parent}" in Path stands for the folder above the shortcut's own.
        QTest::addColumn<TLinkInfoW>("expected");
        const auto row = [](const char *name, const QByteArray &file, const TLinkInfoW &expected) {
            QTest::newRow(name) << file << expected;
        };

        const QString fooExe = u"C:\\Games\\Foo\\foo.exe"_s;
        const QString fooDir = u"C:\\Games\\Foo"_s;
        const TLinkInfoW typical = {.Path = fooExe,
                                    .Arguments = u"-window -nosound"_s,
                                    .Description = u"Play Foo"_s,
                                    .WorkingDirectory = fooDir,
                                    .IconPath = u"C:\\Games\\Foo\\foo.ico"_s,
                                    .IconIndex = 2};
        {
            Shortcut s;
            s.idList = drivePath(u"C:\\"_s, {u"Games"_s, u"Foo"_s, u"foo.exe"_s});
            s.linkInfo = localInfo(fooExe);
            s.workingDir = fooDir;
            row("local path", shortcutFile(s), {.Path = fooExe, .WorkingDirectory = fooDir});
        }
        row("arguments and own icon", shortcutFile(typicalShortcut()), typical);
        {
            Shortcut s = typicalShortcut();
            s.iconLocation.reset();
            s.iconIndex = 0;
            TLinkInfoW expected = typical;
            expected.IconPath.clear();
            expected.IconIndex = 0;
            row("no icon of its own", shortcutFile(s), expected);
        }
        {
            Shortcut s;
            s.linkInfo = localInfo(u"C:\\Spiele\\Größe\\ゲーム.exe"_s, true);
            s.name = u"Spiel 🎮 starten"_s;
            s.workingDir = u"C:\\Spiele\\Größe"_s;
            s.arguments = u"--name=Zoë --lang=日本語"_s;
            s.iconLocation = u"C:\\Spiele\\Größe\\ゲーム.exe"_s;
            s.iconIndex = -101;
            row("Unicode strings", shortcutFile(s),
                {.Path = u"C:\\Spiele\\Größe\\ゲーム.exe"_s,
                 .Arguments = u"--name=Zoë --lang=日本語"_s,
                 .Description = u"Spiel 🎮 starten"_s,
                 .WorkingDirectory = u"C:\\Spiele\\Größe"_s,
                 .IconPath = u"C:\\Spiele\\Größe\\ゲーム.exe"_s,
                 .IconIndex = -101});
        }
        {
            Shortcut s;
            s.unicode = false;
            s.linkInfo = localInfo(u"C:\\Jeux\\Café\\jeu.exe"_s);
            s.name = u"Café – Jeu €"_s;
            s.workingDir = u"C:\\Jeux\\Café"_s;
            s.arguments = u"/niveau=élevé"_s;
            s.iconLocation = u"C:\\Jeux\\Café\\jeu.ico"_s;
            s.iconIndex = 1;
            row("ANSI strings", shortcutFile(s),
                {.Path = u"C:\\Jeux\\Café\\jeu.exe"_s,
                 .Arguments = u"/niveau=élevé"_s,
                 .Description = u"Café – Jeu €"_s,
                 .WorkingDirectory = u"C:\\Jeux\\Café"_s,
                 .IconPath = u"C:\\Jeux\\Café\\jeu.ico"_s,
                 .IconIndex = 1});
        }
        const QStringList longNames = {u"Program Files"_s, u"Foo Game"_s,
                                       u"Foo Game Launcher.exe"_s};
        const QString longPath = u"C:\\Program Files\\Foo Game\\Foo Game Launcher.exe"_s;
        for (int version : {3, 7, 8, 9}) {
            Shortcut s;
            s.idList = drivePath(u"C:\\"_s, longNames, version);
            QTest::addRow("ID list only, extension blocks of version %d", version)
                << shortcutFile(s) << TLinkInfoW{.Path = longPath};
        }
        {
            Shortcut s;
            s.idList = drivePath(u"D:\\"_s, longNames, 0);
            row("ID list only, short names", shortcutFile(s),
                {.Path = u"D:\\PROGRA~1\\FOOGAM~1\\FOOGAM~1.EXE"_s});
        }
        {
            Shortcut s;
            s.linkInfo = networkInfo(u"\\\\fileserver\\games"_s, u"Foo\\foo.exe"_s);
            row("network path", shortcutFile(s),
                {.Path = u"\\\\fileserver\\games\\Foo\\foo.exe"_s});
            s.linkInfo = networkInfo(u"\\\\fileserver\\spiele"_s, u"Größe\\spiel.exe"_s, true);
            row("network path, Unicode forms", shortcutFile(s),
                {.Path = u"\\\\fileserver\\spiele\\Größe\\spiel.exe"_s});
            s.linkInfo = networkInfo(u"\\\\fileserver\\games"_s, QString());
            row("network share itself", shortcutFile(s), {.Path = u"\\\\fileserver\\games"_s});
            s.linkInfo = networkInfo(u"\\\\fileserver\\games"_s, u"Foo\\foo.exe"_s);
            s.linkInfo->localBasePath = u"Z:\\"_s;
            row("local path before network path", shortcutFile(s), {.Path = u"Z:\\Foo\\foo.exe"_s});
        }
        {
            Shortcut s;
            s.idList = IdList{
                IdList::Root::Network, u"\\\\fileserver\\games"_s, {u"Foo"_s, u"foo.exe"_s}, 9};
            row("network path in the ID list only", shortcutFile(s),
                {.Path = u"\\\\fileserver\\games\\Foo\\foo.exe"_s});
        }
        {
            Shortcut s;
            s.idList = drivePath(u"C:\\"_s, {u"Old"_s, u"foo.exe"_s});
            s.linkInfo = localInfo(u"D:\\New\\foo.exe"_s);
            row("link info before ID list", shortcutFile(s), {.Path = u"D:\\New\\foo.exe"_s});
            s.moreFlags = 0x100; // ForceNoLinkInfo
            row("link info ignored by its flag", shortcutFile(s), {.Path = u"C:\\Old\\foo.exe"_s});
        }
        {
            Shortcut s = typicalShortcut();
            s.environmentTarget = u"%kelvaro_test_games%\\Foo\\foo.exe"_s;
            s.iconEnvironmentTarget = u"%KELVARO_TEST_GAMES%\\Foo\\foo.ico"_s;
            TLinkInfoW expected = typical;
            expected.Path = u"D:\\Games\\Foo\\foo.exe"_s;
            expected.IconPath = u"D:\\Games\\Foo\\foo.ico"_s;
            row("environment-variable paths", shortcutFile(s), expected);
            s.environmentTarget = u"%KELVARO_TEST_UNSET%\\Foo\\foo.exe"_s;
            s.iconEnvironmentTarget = u"%KELVARO_TEST_UNSET%\\Foo\\foo.ico"_s;
            row("environment variables not set", shortcutFile(s), typical);
            // Blocks that the link flags do not announce are not the shortcut's.
            s.environmentTarget = u"%KELVARO_TEST_GAMES%\\Foo\\foo.exe"_s;
            s.iconEnvironmentTarget = u"%KELVARO_TEST_GAMES%\\Foo\\foo.ico"_s;
            QByteArray file = shortcutFile(s);
            file[0x15] = char(file[0x15] & ~0x42); // HasExpString 0x200, HasExpIcon 0x4000
            row("environment blocks without their flags", file, typical);
        }
        {
            Shortcut s;
            s.environmentTarget = u"%KELVARO_TEST_UNSET%\\Foo\\foo.exe"_s;
            s.iconEnvironmentTarget = u"%KELVARO_TEST_UNSET%\\Foo\\foo.ico"_s;
            row("environment blocks alone, variables not set", shortcutFile(s),
                {.Path = u"%KELVARO_TEST_UNSET%\\Foo\\foo.exe"_s,
                 .IconPath = u"%KELVARO_TEST_UNSET%\\Foo\\foo.ico"_s});
            // Both fields of the block full, without a terminating zero.
            const QString full = u"C:\\"_s + QString(257, u'x');
            s.environmentTarget = full;
            s.iconEnvironmentTarget.reset();
            row("environment block filled to its end", shortcutFile(s), {.Path = full});
        }
        {
            Shortcut s;
            const QString longBase = u"C:\\"_s + QString(297, u'p') + u".exe"_s;
            s.linkInfo = localInfo(longBase, true);
            s.name = QString(1000, u'd');
            s.workingDir = QString(261, u'w');
            s.arguments = QString(300, u'a');
            s.iconLocation = QString(65535, u'i');
            row("over-long strings cut at 260", shortcutFile(s),
                {.Path = longBase.first(260),
                 .Arguments = QString(260, u'a'),
                 .Description = QString(260, u'd'),
                 .WorkingDirectory = QString(260, u'w'),
                 .IconPath = QString(260, u'i')});
            s = Shortcut();
            s.arguments = QString(260, u'a');
            s.name = QString(259, u'd') + u"🎮"_s;
            row("cut at 260, surrogate pairs kept whole", shortcutFile(s),
                {.Arguments = QString(260, u'a'), .Description = QString(259, u'd')});
        }
        {
            Shortcut s;
            s.relativePath = u"..\\Games\\foo.exe"_s;
            row("relative path only", shortcutFile(s), {.Path = u"{parent}/Games/foo.exe"_s});
        }
        {
            Shortcut s;
            s.idList = IdList{IdList::Root::ControlPanel, QString(), {}, 9};
            s.name = u"Sound settings"_s;
            row("no file-system target", shortcutFile(s), {.Description = u"Sound settings"_s});
        }
        {
            Shortcut s = typicalShortcut();
            s.otherBlocks = false;
            row("no other extra blocks", shortcutFile(s), typical);
        }
    }
    void readsShortcuts()
    {
        QFETCH(QByteArray, file);
        QFETCH(TLinkInfoW, expected);
        const QString shortcut = write(file);
        expected.Path.replace(u"{parent}"_s,
                              QFileInfo(QFileInfo(shortcut).absolutePath()).absolutePath());

        TLinkInfoW info;
        ResolveShortcut(shortcut, info);
        QCOMPARE(info.Path, expected.Path);
        QCOMPARE(info.Arguments, expected.Arguments);
        QCOMPARE(info.Description, expected.Description);
        QCOMPARE(info.WorkingDirectory, expected.WorkingDirectory);
        QCOMPARE(info.IconPath, expected.IconPath);
        QCOMPARE(info.IconIndex, expected.IconIndex);
    }

    void anyFileNameIsReadAsAShortcut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("upper-case extension") << u"Foo.LNK"_s;
        QTest::newRow("no extension") << u"Foo"_s;
        QTest::newRow("other extension") << u"Foo.desktop.bak"_s;
    }
    void anyFileNameIsReadAsAShortcut()
    {
        // As the shell's link object loads any file it is given.
        QFETCH(QString, name);
        TLinkInfoW info;
        ResolveShortcut(write(shortcutFile(typicalShortcut()), name), info);
        QCOMPARE(info.Path, u"C:\\Games\\Foo\\foo.exe"_s);
    }

    void rejectsDamagedShortcuts_data()
    {
        QTest::addColumn<QByteArray>("file");
        Layout at;
        const QByteArray full = fullShortcut(&at);
        QVERIFY(ShellLinkFormat::parse(full).has_value());
        const auto damaged = [&](const char *name, auto change) {
            QByteArray file = full;
            change(file);
            QTest::newRow(name) << file;
        };
        const qint64 linkInfoSize = get32(full, at.linkInfo);
        const qint64 linkInfoHeader = get32(full, at.linkInfo + 4);
        const qint64 idListSize = uchar(full[at.idList]) | uchar(full[at.idList + 1]) << 8;

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text file") << QByteArray("[Desktop Entry]\nName=Foo\nExec=foo\n");
        QTest::newRow("program file") << (QByteArray("MZ") + QByteArray(200, '\0'));
        QTest::newRow("header only") << full.first(0x4C);
        damaged("header size 0x4D", [](QByteArray &f) { put32(f, 0, 0x4D); });
        damaged("other class identifier", [](QByteArray &f) { f[4] = '\x02'; });

        damaged("ID list past the end of the file",
                [&](QByteArray &f) { put16(f, at.idList, 0xFFFF); });
        damaged("ID list item of one byte", [&](QByteArray &f) { put16(f, at.idList + 2, 1); });
        damaged("ID list item past the end of the list",
                [&](QByteArray &f) { put16(f, at.idList + 2, quint32(idListSize)); });
        damaged("ID list without its terminal",
                [&](QByteArray &f) { put16(f, at.idList, quint32(idListSize - 2)); });
        damaged("ID list with bytes after its terminal", [&](QByteArray &f) {
            put16(f, at.idList, quint32(idListSize + 2));
            f.insert(at.idList + 2 + idListSize, 2, '\x7F');
        });

        damaged("link info smaller than its header",
                [&](QByteArray &f) { put32(f, at.linkInfo, 0x1B); });
        damaged("link info past the end of the file",
                [&](QByteArray &f) { put32(f, at.linkInfo, 0x7FFFFFFF); });
        damaged("link info header of 0x20 bytes",
                [&](QByteArray &f) { put32(f, at.linkInfo + 4, 0x20); });
        damaged("link info header larger than the link info",
                [&](QByteArray &f) { put32(f, at.linkInfo + 4, quint32(linkInfoSize + 4)); });
        damaged("volume ID of 0x10 bytes",
                [&](QByteArray &f) { put32(f, at.linkInfo + get32(f, at.linkInfo + 12), 0x10); });
        damaged("volume ID past the link info",
                [&](QByteArray &f) { put32(f, at.linkInfo + 12, quint32(linkInfoSize - 2)); });
        damaged("local base path inside the header",
                [&](QByteArray &f) { put32(f, at.linkInfo + 16, 4); });
        damaged("local base path past the link info",
                [&](QByteArray &f) { put32(f, at.linkInfo + 16, quint32(linkInfoSize)); });
        damaged("Unicode string without its terminating zero", [&](QByteArray &f) {
            // The Unicode common path suffix, empty, ends the link info.
            f[at.linkInfo + linkInfoSize - 2] = 'a';
        });
        damaged("8-bit string without its terminating zero", [&](QByteArray &f) {
            // Offset pointing at the last byte, which is not zero after this change.
            f[at.linkInfo + linkInfoSize - 1] = 'a';
            put32(f, at.linkInfo + 24, quint32(linkInfoSize - 1));
        });
        damaged("network link smaller than its fixed part",
                [&](QByteArray &f) { put32(f, at.networkLink, 0x10); });
        damaged("network link past the link info",
                [&](QByteArray &f) { put32(f, at.networkLink, quint32(linkInfoSize)); });
        damaged("network name inside the network link's header",
                [&](QByteArray &f) { put32(f, at.networkLink + 8, 0x0C); });
        damaged("network name past the network link",
                [&](QByteArray &f) { put32(f, at.networkLink + 8, 0x7FFF); });
        damaged("network link offset inside the link info header",
                [&](QByteArray &f) { put32(f, at.linkInfo + 20, quint32(linkInfoHeader - 4)); });

        damaged("string longer than the file",
                [&](QByteArray &f) { put16(f, at.stringData, 0xFFFF); });
        damaged("extra block past the end of the file",
                [&](QByteArray &f) { put32(f, at.extraData, 0x10000); });
        damaged("extra block of five bytes", [&](QByteArray &f) { put32(f, at.extraData, 5); });
        damaged("environment block of the wrong size",
                [&](QByteArray &f) { put32(f, at.environmentBlock, 0x310); });
        QTest::newRow("no terminal block") << full.first(at.terminal);
    }
    void rejectsDamagedShortcuts()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!ShellLinkFormat::parse(file).has_value());

        const QString path = write(file);
        TLinkInfoW info{.Path = u"kept"_s, .IconIndex = 7};
        try {
            ResolveShortcut(path, info);
            QFAIL("no error raised");
        } catch (const KelvaroError &e) {
            QCOMPARE(e.message(), QDir::toNativeSeparators(path) + u" is not a valid shortcut"_s);
        }
        QCOMPARE(info, (TLinkInfoW{.Path = u"kept"_s, .IconIndex = 7}));
    }

    void rejectsShortcutsCutShortAnywhere_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("every part") << fullShortcut();
        Shortcut ansi = typicalShortcut();
        ansi.unicode = false;
        ansi.linkInfo = networkInfo(u"\\\\server\\share"_s, u"foo.exe"_s);
        ansi.iconEnvironmentTarget = u"%SystemRoot%\\foo.ico"_s;
        QTest::newRow("8-bit strings, network link") << shortcutFile(ansi);
    }
    void rejectsShortcutsCutShortAnywhere()
    {
        QFETCH(QByteArray, file);
        QVERIFY(ShellLinkFormat::parse(file).has_value());
        for (qsizetype size = 0; size < file.size(); ++size) {
            if (ShellLinkFormat::parse(file.first(size)))
                QFAIL(qPrintable(
                    u"a shortcut cut to %1 of %2 bytes was read"_s.arg(size).arg(file.size())));
        }
        // What follows the terminal block is not the shortcut's.
        QVERIFY(ShellLinkFormat::parse(file + QByteArray("trailing bytes")).has_value());
    }

    void reportsFilesThatCannotBeRead()
    {
        const QString missing = m_dir.filePath(u"missing.lnk"_s);
        TLinkInfoW info;
        try {
            ResolveShortcut(missing, info);
            QFAIL("no error raised for a missing file");
        } catch (const KelvaroError &e) {
            QVERIFY2(e.message().startsWith(u"Cannot read "_s + QDir::toNativeSeparators(missing) +
                                            u": "_s),
                     qPrintable(e.message()));
        }

        const QString folder = m_dir.filePath(u"folder.lnk"_s);
        QVERIFY(QDir().mkpath(folder));
        QStringList notShortcuts = {folder};
#ifdef Q_OS_UNIX
        // Opening a named pipe would wait for a writer that never comes.
        const QString fifo = m_dir.filePath(u"fifo.lnk"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        notShortcuts.append(fifo);
#endif
        // A valid start, but far larger than any shortcut.
        notShortcuts.append(write(shortcutFile(typicalShortcut()) + QByteArray(2 << 20, '\0')));
        for (const QString &path : std::as_const(notShortcuts)) {
            try {
                ResolveShortcut(path, info);
                QFAIL(qPrintable(u"no error raised for "_s + path));
            } catch (const KelvaroError &e) {
                QCOMPARE(e.message(),
                         QDir::toNativeSeparators(path) + u" is not a valid shortcut"_s);
            }
        }
        QCOMPARE(info, TLinkInfoW());
    }

    void expandsEnvironmentStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded"); // "-" when a variable is not set

        QTest::newRow("no variables") << u"C:\\Games\\foo.exe"_s << u"C:\\Games\\foo.exe"_s;
        QTest::newRow("one variable") << u"%GAMES%\\foo.exe"_s << u"D:\\Games\\foo.exe"_s;
        QTest::newRow("name in another case") << u"%games%\\foo.exe"_s << u"D:\\Games\\foo.exe"_s;
        QTest::newRow("exact name first") << u"%Mixed%|%MIXED%"_s << u"exact|upper"_s;
        QTest::newRow("adjacent variables") << u"%A%%B%"_s << u"12"_s;
        QTest::newRow("empty value") << u"%EMPTY%foo"_s << u"foo"_s;
        QTest::newRow("variable not set") << u"%GAMES%\\%NOPE%\\foo.exe"_s << u"-"_s;
        QTest::newRow("lone percent sign") << u"100% sure"_s << u"100% sure"_s;
        QTest::newRow("double percent sign") << u"50%%"_s << u"50%%"_s;
        QTest::newRow("double percent sign before a name") << u"%%A%"_s << u"%1"_s;
        QTest::newRow("name with blanks") << u"%MY GAMES%"_s << u"E:\\My Games"_s;
    }
    void expandsEnvironmentStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QProcessEnvironment environment;
        environment.insert(u"GAMES"_s, u"D:\\Games"_s);
        environment.insert(u"Mixed"_s, u"exact"_s);
        environment.insert(u"MIXED"_s, u"upper"_s);
        environment.insert(u"A"_s, u"1"_s);
        environment.insert(u"B"_s, u"2"_s);
        environment.insert(u"EMPTY"_s, QString());
        environment.insert(u"MY GAMES"_s, u"E:\\My Games"_s);
        const std::optional<QString> result =
            ShellLinkFormat::expandEnvironmentStrings(text, ShellLinkFormat::lookupIn(environment));
        QCOMPARE(result.value_or(u"-"_s), expanded);
    }
};

KELVARO_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"

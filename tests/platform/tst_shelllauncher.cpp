// The platform's launcher, end to end: real programs started from a temporary folder.
#include "platform/ShellLauncher.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What a recorder script wrote about its run.
struct Run
{
    QHash<QString, QString> facts; // cwd, stdin, stdout, stderr, sid, prefix
    QStringList arguments;
};

} // namespace

class TestShellLauncher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_bin;     // the only folder on PATH: the fake wine and xdg-open
    QString m_records; // where the recorders write
    QString m_recorder;
    QByteArray m_savedPath;
    QByteArray m_savedHome;
    std::unique_ptr<ShellLauncher> m_launcher;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A shell script that records its working directory, standard streams, session,
    // WINEPREFIX and arguments into <records>/<its own name>.txt, written in one step.
    bool writeRecorder(const QString &file)
    {
        const QByteArray script = "#!/bin/sh\n"
                                  "PATH=/usr/bin:/bin\n"
                                  "in=$(readlink /proc/$$/fd/0)\n"
                                  "out=$(readlink /proc/$$/fd/1)\n"
                                  "err=$(readlink /proc/$$/fd/2)\n"
                                  "record=\"" +
                                  m_records.toUtf8() +
                                  "/$(basename \"$0\").txt\"\n"
                                  "{\n"
                                  "  echo \"cwd=$(pwd)\"\n"
                                  "  echo \"stdin=$in\"\n"
                                  "  echo \"stdout=$out\"\n"
                                  "  echo \"stderr=$err\"\n"
                                  "  echo \"sid=$(cut -d' ' -f6 /proc/$$/stat)\"\n"
                                  "  echo \"prefix=${WINEPREFIX-unset}\"\n"
                                  "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                                  "} > \"$record.part\"\n"
                                  "mv \"$record.part\" \"$record\"\n";
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size())
            return false;
        out.close();
        return out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    }

    // The record of the program of that name, once it has appeared.
    std::optional<Run> waitForRun(const QString &name)
    {
        const QString file = m_records + u'/' + name + u".txt"_s;
        if (!QTest::qWaitFor([&] { return QFile::exists(file); }, 10000))
            return std::nullopt;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        Run run;
        for (const QString &line : QString::fromUtf8(in.readAll()).split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString key = line.first(equals);
            const QString value = line.sliced(equals + 1);
            if (key == u"arg")
                run.arguments.append(value);
            else
                run.facts.insert(key, value);
        }
        QFile::remove(file);
        return run;
    }

    ShellLauncher::Request request(const QString &file, std::optional<QString> parameters = {},
                                   std::optional<QString> directory = {}, QString base = {})
    {
        ShellLauncher::Request r;
        r.verb = u"open"_s;
        r.file = file;
        r.parameters = std::move(parameters);
        r.directory = std::move(directory);
        r.baseDirectory = std::move(base);
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bin = path(u"bin"_s);
        m_records = path(u"records"_s);
        QVERIFY(QDir().mkpath(m_bin));
        QVERIFY(QDir().mkpath(m_records));
        QVERIFY(QDir().mkpath(path(u"work dir"_s)));
        m_recorder = path(u"games/record"_s);
        QVERIFY(QDir().mkpath(path(u"games"_s)));
        QVERIFY(writeRecorder(m_recorder));
        QVERIFY(writeRecorder(m_bin + u"/wine"_s));
        QVERIFY(writeRecorder(m_bin + u"/xdg-open"_s));
        m_savedPath = qgetenv("PATH");
        m_savedHome = qgetenv("HOME");
        qputenv("PATH", QFile::encodeName(m_bin));
        // Wine's default prefix, ~/.wine, is one of ours.
        QVERIFY(QDir().mkpath(path(u"home"_s)));
        qputenv("HOME", QFile::encodeName(path(u"home"_s)));
        qunsetenv("WINEPREFIX");
        m_launcher = CreateShellLauncher();
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_savedPath);
        qputenv("HOME", m_savedHome);
    }

    // Every character a shell would act on arrives as it was typed, in the words the
    // quotes make; no file was made by a command substitution or a redirection.
    void argumentsArriveSplitButUninterpreted()
    {
        const QString parameters =
            u"$(touch pwned) ; `touch pwned2` * \"a b\" 'c d' e\\ f \"\" x>y $HOME | tee z"_s;
        const QString work = path(u"work dir"_s);
        QVERIFY(m_launcher->execute(request(m_recorder, parameters, work)));
        const std::optional<Run> run = waitForRun(u"record"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments,
                 (QStringList{u"$(touch"_s, u"pwned)"_s, u";"_s, u"`touch"_s, u"pwned2`"_s, u"*"_s,
                              u"a b"_s, u"c d"_s, u"e f"_s, u""_s, u"x>y"_s, u"$HOME"_s, u"|"_s,
                              u"tee"_s, u"z"_s}));
        QCOMPARE(run->facts.value(u"cwd"_s), work);
        for (const QString &made : {u"pwned"_s, u"pwned2"_s, u"y"_s, u"z"_s}) {
            QVERIFY2(!QFile::exists(work + u'/' + made), qPrintable(made));
            QVERIFY2(!QFile::exists(QDir::current().filePath(made)), qPrintable(made));
        }
    }

    // The started program is on its own: standard streams on the null device, a session
    // of its own, and no child of ours left behind (neither running nor a zombie).
    void startedProgramsAreDetached()
    {
        // Our own streams go to a file while the program starts, so that streams it
        // inherited would show.
        QFile ours(path(u"our-streams"_s));
        QVERIFY(ours.open(QIODevice::ReadWrite));
        int saved[3];
        for (int fd = 0; fd < 3; ++fd) {
            saved[fd] = ::dup(fd);
            ::dup2(ours.handle(), fd);
        }
        const bool started = m_launcher->execute(request(m_recorder, u"x"_s));
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(saved[fd], fd);
            ::close(saved[fd]);
        }
        QVERIFY(started);
        const std::optional<Run> run = waitForRun(u"record"_s);
        QVERIFY(run);
        QCOMPARE(run->facts.value(u"stdin"_s), u"/dev/null"_s);
        QCOMPARE(run->facts.value(u"stdout"_s), u"/dev/null"_s);
        QCOMPARE(run->facts.value(u"stderr"_s), u"/dev/null"_s);
        QVERIFY(run->facts.value(u"sid"_s).toLongLong() != static_cast<long long>(getsid(0)));
        errno = 0;
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
    }

    // Relative names are found in the list's directory; an empty or missing working
    // directory means the launcher's own.
    void workingDirectories_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("cwd");

        const QString base = m_dir.path() + u'/';
        QTest::newRow("relative names")
            << u"games/record"_s << u"work dir"_s << base << path(u"work dir"_s);
        QTest::newRow("empty directory") << m_recorder << u""_s << base << QDir::currentPath();
        QTest::newRow("missing directory")
            << m_recorder << path(u"gone"_s) << base << QDir::currentPath();
    }

    void workingDirectories()
    {
        QFETCH(QString, file);
        QFETCH(QString, directory);
        QFETCH(QString, base);
        QFETCH(QString, cwd);
        QVERIFY(m_launcher->execute(request(file, u""_s, directory, base)));
        const std::optional<Run> run = waitForRun(u"record"_s);
        QVERIFY(run);
        QCOMPARE(run->facts.value(u"cwd"_s), cwd);
        QCOMPARE(run->arguments, QStringList());
    }

    // A Windows program goes to the wine found on PATH, inside its prefix; a Windows
    // path goes as it stands, with Wine's own prefix.
    void windowsProgramsGoThroughWine()
    {
        const QString prefix = path(u"prefix"_s);
        QVERIFY(QDir().mkpath(prefix + u"/drive_c/Games"_s));
        QFile registry(prefix + u"/system.reg"_s);
        QVERIFY(registry.open(QIODevice::WriteOnly));
        registry.close();
        const QString game = prefix + u"/drive_c/Games/game.exe"_s;
        QFile exe(game);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("MZ\x90\0", 4);
        exe.close();

        QVERIFY(m_launcher->execute(
            request(game, u"-path C:\\Save\\ \"a b\""_s, prefix + u"/drive_c/Games"_s)));
        std::optional<Run> run = waitForRun(u"wine"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments, (QStringList{game, u"-path"_s, u"C:\\Save\\"_s, u"a b"_s}));
        QCOMPARE(run->facts.value(u"prefix"_s), prefix);
        QCOMPARE(run->facts.value(u"cwd"_s), prefix + u"/drive_c/Games"_s);

        QVERIFY(m_launcher->execute(request(u"C:\\Games\\Quake\\quake.exe"_s, u"-x"_s)));
        run = waitForRun(u"wine"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments, (QStringList{u"C:\\Games\\Quake\\quake.exe"_s, u"-x"_s}));
        QCOMPARE(run->facts.value(u"prefix"_s), u"unset"_s);

        // A catalogue written on Windows: the program and its directory found on drive C
        // of ~/.wine, whatever their case, and run in that prefix and directory.
        const QString wine = path(u"home/.wine"_s);
        QVERIFY(QDir().mkpath(wine + u"/drive_c/Games/Doom"_s));
        QVERIFY(QDir().mkpath(wine + u"/dosdevices"_s));
        QVERIFY(QFile::link(u"../drive_c"_s, wine + u"/dosdevices/c:"_s));
        QVERIFY(QFile::copy(game, wine + u"/drive_c/Games/Doom/DOOM.EXE"_s));
        QVERIFY(QFile::copy(prefix + u"/system.reg"_s, wine + u"/system.reg"_s));
        QVERIFY(m_launcher->execute(
            request(u"C:\\Games\\Doom\\doom.exe"_s, u"-warp 1"_s, u"c:\\games\\doom"_s)));
        run = waitForRun(u"wine"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments,
                 (QStringList{wine + u"/drive_c/Games/Doom/DOOM.EXE"_s, u"-warp"_s, u"1"_s}));
        QCOMPARE(run->facts.value(u"prefix"_s), wine);
        QCOMPARE(run->facts.value(u"cwd"_s), wine + u"/drive_c/Games/Doom"_s);
    }

    // Directories, documents and addresses go to the desktop's opener.
    void openerGetsDirectoriesDocumentsAndAddresses()
    {
        const QString document = path(u"manual.txt"_s);
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("read me\n");
        file.close();

        for (const QString &target : {path(u"work dir"_s), document, u"steam://rungameid/70"_s}) {
            QVERIFY2(m_launcher->execute(request(target, u"ignored"_s)), qPrintable(target));
            const std::optional<Run> run = waitForRun(u"xdg-open"_s);
            QVERIFY2(run, qPrintable(target));
            QCOMPARE(run->arguments, QStringList{target});
        }
    }

    // A desktop entry's Exec line runs without a shell, in its Path, the parameter
    // text's words in place of %F.
    void desktopEntriesRunTheirExecLine()
    {
        const QString entry = path(u"game.desktop"_s);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=\"" +
                   m_recorder.toUtf8() +
                   "\" --fixed %F \"$(id)\"\nPath=" + path(u"work dir"_s).toUtf8() + "\n");
        file.close();

        QVERIFY(m_launcher->execute(request(entry, u"a 'b c'"_s)));
        const std::optional<Run> run = waitForRun(u"record"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments, (QStringList{u"--fixed"_s, u"a"_s, u"b c"_s, u"$(id)"_s}));
        QCOMPARE(run->facts.value(u"cwd"_s), path(u"work dir"_s));
    }

    // What cannot start returns false at once and starts nothing.
    void failuresStartNothing()
    {
        const QString noExec = path(u"noexec.desktop"_s);
        QFile entry(noExec);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Nothing\n");
        entry.close();
        const QString exe = path(u"games/game.exe"_s);
        QFile program(exe);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("MZ");
        program.close();

        QVERIFY(!m_launcher->execute(request(path(u"missing"_s), u"x"_s)));
        // Pipes are never opened: reading one would wait for a writer.
        for (const QString &pipe : {path(u"pipe.desktop"_s), path(u"pipe.exe"_s)}) {
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
            QVERIFY(!m_launcher->execute(request(pipe)));
        }
        QVERIFY(!m_launcher->execute(request(u""_s)));
        QVERIFY(!m_launcher->execute(request(noExec)));
        auto edit = request(m_recorder);
        edit.verb = u"edit"_s;
        QVERIFY(!m_launcher->execute(edit));

        // Without wine on PATH a Windows program starts nothing.
        qputenv("PATH", QFile::encodeName(path(u"records"_s)));
        const bool started = m_launcher->execute(request(exe));
        qputenv("PATH", QFile::encodeName(m_bin));
        QVERIFY(!started);

        // Had any of them started a recorder, its record would stand beside this one.
        QVERIFY(m_launcher->execute(request(m_recorder, u"sentinel"_s)));
        const std::optional<Run> sentinel = waitForRun(u"record"_s);
        QVERIFY(sentinel);
        QCOMPARE(sentinel->arguments, QStringList{u"sentinel"_s});
        QVERIFY(QDir(m_records).isEmpty());
    }
};

KELVARO_TEST_MAIN(TestShellLauncher)
#include "tst_shelllauncher.moc"

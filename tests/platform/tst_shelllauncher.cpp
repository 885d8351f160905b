// The platform's launcher, end to end: real programs started from a temporary folder.
#include "platform/ShellLauncher.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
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
        const bool started = bool(m_launcher->execute(request(m_recorder, u"x"_s)));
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

    // A descriptor that this program holds without close-on-exec (inherited from
    // whoever started it) is not handed on: the game gets descriptors 0 to 2 only.
    void startedProgramsGetOnlyTheStandardDescriptors()
    {
        const QByteArray heldName = QFile::encodeName(path(u"held"_s));
        const int opened = ::open(heldName.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(opened >= 0);
        constexpr int Held = 57;
        QCOMPARE(::dup2(opened, Held), Held); // the copy is never close-on-exec
        ::close(opened);
        QCOMPARE(::fcntl(Held, F_GETFD) & FD_CLOEXEC, 0);

        const QString list = m_records + u"/descriptors.txt"_s;
        const bool started = bool(
            m_launcher->execute(request(QString::fromUtf8(KELVARO_FD_LIST), u'"' + list + u'"')));
        ::close(Held);
        QVERIFY(started);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(list); }, 10000));
        QFile in(list);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(in.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"0"_s, u"1"_s, u"2"_s}));
        in.close();
        QVERIFY(QFile::remove(list));
    }

    // Relative names are found in the list's directory; with no working directory the
    // program starts in its own folder, never in ours.
    void workingDirectories_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("cwd");

        const QString base = m_dir.path() + u'/';
        QTest::newRow("relative names")
            << u"games/record"_s << u"work dir"_s << base << path(u"work dir"_s);
        QTest::newRow("empty directory") << m_recorder << u""_s << base << path(u"games"_s);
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

    // What cannot start returns at once, starts nothing and says why, naming the file.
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
        for (const QString &pipe : {path(u"pipe.desktop"_s), path(u"pipe.exe"_s)})
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        auto edit = request(m_recorder);
        edit.verb = u"edit"_s;
        const auto quoted = [](const QString &name) { return u'"' + name + u'"'; };

        const struct
        {
            ShellLauncher::Request request;
            QString failure;
            QByteArray path = {}; // PATH while it is started, when not ours
        } cases[] = {
            {request(path(u"missing"_s), u"x"_s),
             quoted(path(u"missing"_s)) + u" was not found."_s},
            {request(m_recorder, u""_s, path(u"gone"_s)),
             u"The working directory %1 of %2 was not found."_s.arg(quoted(path(u"gone"_s)),
                                                                    quoted(m_recorder))},
            // Pipes are never opened: reading one would wait for a writer.
            {request(path(u"pipe.desktop"_s)),
             quoted(path(u"pipe.desktop"_s)) + u" is not a file that can be started."_s},
            {request(path(u"pipe.exe"_s)),
             quoted(path(u"pipe.exe"_s)) + u" is not a file that can be started."_s},
            {request(u""_s), u"No file or folder is named to open."_s},
            {request(noExec), quoted(noExec) + u" names no program to start."_s},
            {edit, quoted(m_recorder) + u" cannot be opened with the command \"edit\"."_s},
            // Without wine, xdg-open or any browser on PATH.
            {request(exe),
             quoted(exe) + u" is a Windows program. Wine, which starts Windows programs "
                           "here, is not installed."_s,
             QFile::encodeName(m_records)},
            {request(u"steam://rungameid/70"_s),
             u"No program is set up to open \"steam://rungameid/70\"."_s,
             QFile::encodeName(m_records)},
        };
        for (const auto &c : cases) {
            if (!c.path.isEmpty())
                qputenv("PATH", c.path);
            const ShellLauncher::Result result = m_launcher->execute(c.request);
            qputenv("PATH", QFile::encodeName(m_bin));
            QVERIFY2(!result.started, qPrintable(c.request.file));
            QCOMPARE(result.failure, c.failure);
        }

        // Had any of them started a recorder, its record would stand beside this one.
        const ShellLauncher::Result sentinel =
            m_launcher->execute(request(m_recorder, u"sentinel"_s));
        QVERIFY(sentinel.started);
        QVERIFY(sentinel.failure.isEmpty());
        const std::optional<Run> run = waitForRun(u"record"_s);
        QVERIFY(run);
        QCOMPARE(run->arguments, QStringList{u"sentinel"_s});
        QVERIFY(QDir(m_records).isEmpty());
    }

    // A program that the system refuses to start (here: no right to execute for the
    // loader it names) is reported with the system's reason.
    void refusedStartsAreReported()
    {
        const QString script = path(u"games/broken"_s);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!" + QFile::encodeName(path(u"no-such-interpreter"_s)) + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const ShellLauncher::Result result = m_launcher->execute(request(script));
        QVERIFY(!result.started);
        QCOMPARE(result.failure,
                 u"\"%1\" could not be started: %2."_s.arg(script, qt_error_string(ENOENT)));
    }
};

KELVARO_TEST_MAIN(TestShellLauncher)
#include "tst_shelllauncher.moc"

#include "platform/DesktopEntry.h"
#include "platform/LaunchPlan.h"
#include "platform/ShellLauncher.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// The disk and PATH as they are.
class DiskProbe : public LaunchProbe
{
public:
    QString resolve(const QString &name, const QString &baseDirectory) const override
    {
        return ResolveLaunchPath(name, baseDirectory);
    }

    FileFacts file(const QString &path) const override
    {
        FileFacts facts;
        const QFileInfo info(path);
        facts.exists = info.exists();
        facts.isDirectory = info.isDir();
        if (!facts.exists || facts.isDirectory)
            return facts;
        if (!info.isFile()) {
            facts.isSpecial = true;
            return facts;
        }
        facts.isExecutable = info.isExecutable();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            facts.head = file.read(4);
        return facts;
    }

    QByteArray desktopEntry(const QString &path) const override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.read(MaxDesktopEntrySize);
    }

    QString findExecutable(const QString &name) const override
    {
        return QStandardPaths::findExecutable(name);
    }
};

// The bytes of the program's argument or environment vector, and the vector itself,
// made before the child exists: between vfork and the start nothing may allocate.
class CStringVector
{
public:
    explicit CStringVector(QByteArrayList strings) : m_strings(std::move(strings))
    {
        m_pointers.reserve(size_t(m_strings.size()) + 1);
        for (QByteArray &string : m_strings)
            m_pointers.push_back(string.data());
        m_pointers.push_back(nullptr);
    }
    char *const *data() { return m_pointers.data(); }

private:
    QByteArrayList m_strings;
    std::vector<char *> m_pointers;
};

QByteArrayList environmentFor(const LaunchPlan &plan)
{
    QByteArrayList environment;
    for (char **variable = environ; *variable; ++variable) {
        if (plan.winePrefix.isEmpty() || !QByteArrayView(*variable).startsWith("WINEPREFIX="))
            environment.append(QByteArray(*variable));
    }
    if (!plan.winePrefix.isEmpty())
        environment.append("WINEPREFIX=" + QFile::encodeName(plan.winePrefix));
    return environment;
}

#if defined(Q_OS_LINUX)

// Starts the plan's program detached and never through a shell: in a session of its
// own, its standard input, output and error on the null device, signals as a new
// program has them. An intermediate child that shares our memory (vfork) starts it and
// ends at once, and is reaped here: the program is left to the system, no zombie and
// no handle stay behind. Sharing the memory instead of copying it keeps a start as
// cheap with a catalogue of 100,000 games in memory as with an empty one.
bool startDetached(const LaunchPlan &plan)
{
    QByteArrayList arguments{QFile::encodeName(plan.program)};
    for (const QString &argument : plan.arguments)
        arguments.append(argument.toLocal8Bit());
    CStringVector argv(arguments);
    CStringVector envp(environmentFor(plan));
    const QByteArray program = QFile::encodeName(plan.program);
    const QByteArray directory = QFile::encodeName(plan.workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    bool prepared =
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        (directory.isEmpty() ||
         posix_spawn_file_actions_addchdir_np(&actions, directory.constData()) == 0) &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &allSignals) == 0;

    int status = -1;
    if (prepared) {
        // No signal handler of ours may run in the child while it shares our memory;
        // the started program gets its own mask (none blocked).
        sigset_t saved;
        pthread_sigmask(SIG_BLOCK, &allSignals, &saved);
        const pid_t intermediate = vfork();
        if (intermediate == 0) {
            pid_t started = 0;
            _exit(posix_spawn(&started, program.constData(), &actions, &attributes, argv.data(),
                              envp.data()) == 0
                      ? 0
                      : 1);
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        if (intermediate > 0) {
            while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0;
}

#else

// Elsewhere Qt starts it, detached in the same way (its intermediate child copies our
// memory).
bool startDetached(const LaunchPlan &plan)
{
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    if (!plan.workingDirectory.isEmpty())
        process.setWorkingDirectory(plan.workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment;
    for (const QByteArray &variable : environmentFor(plan)) {
        const qsizetype equals = variable.indexOf('=');
        environment.insert(QFile::decodeName(variable.first(equals)),
                           QFile::decodeName(variable.sliced(equals + 1)));
    }
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

#endif

// Without an opener program the toolkit's desktop services open the target, which
// needs the GUI application.
bool openWithDesktopServices(const LaunchPlan &plan)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QUrl url = plan.kind == LaunchPlan::Kind::Url ? QUrl(plan.target, QUrl::StrictMode)
                                                        : QUrl::fromLocalFile(plan.target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

class UnixShellLauncher : public ShellLauncher
{
public:
    bool execute(const Request &request) override
    {
        try {
            const LaunchPlan plan = PlanLaunch(request, DiskProbe());
            if (plan.kind == LaunchPlan::Kind::Nothing)
                return false;
            if (plan.program.isEmpty())
                return openWithDesktopServices(plan);
            return startDetached(plan);
        } catch (...) {
            // A failed start changes nothing and is not reported.
            return false;
        }
    }
};

} // namespace

std::unique_ptr<ShellLauncher> CreateShellLauncher()
{
    return std::make_unique<UnixShellLauncher>();
}

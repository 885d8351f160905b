#include "platform/DesktopEntry.h"
#include "platform/LaunchPlan.h"
#include "platform/ShellLauncher.h"

#include <QDesktopServices>
#include <QDir>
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

    QString homeDirectory() const override { return QDir::homePath(); }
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

// Has a child that shares our memory (vfork) start the program and end at once with
// posix_spawn's result; the child's wait status, or -1 when there was no child. A
// function of its own, so that no variable of the caller lives across vfork's second
// return, where the optimiser could have it in a register the child changed.
[[gnu::noinline]] int spawnFromChild(const char *program, const posix_spawn_file_actions_t *actions,
                                     const posix_spawnattr_t *attributes, char *const *argv,
                                     char *const *envp)
{
    // No signal handler of ours may run in the child while it shares our memory; the
    // started program gets its own mask (none blocked).
    sigset_t allSignals;
    sigset_t saved;
    sigfillset(&allSignals);
    pthread_sigmask(SIG_BLOCK, &allSignals, &saved);
    const pid_t intermediate = vfork();
    if (intermediate == 0) {
        // The error number of a failed start (they are all below 256) is the status.
        pid_t started = 0;
        _exit(posix_spawn(&started, program, actions, attributes, argv, envp));
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    int status = -1;
    if (intermediate > 0) {
        while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return status;
}

// Starts the plan's program detached and never through a shell: in a session of its
// own, its standard input, output and error on the null device and no other descriptor
// of ours (one we inherited without close-on-exec would otherwise stay open in the
// game), signals as a new program has them. An intermediate child that shares our memory (vfork)
// starts it and ends at once, and is reaped here: the program is left to the system, no zombie and
// no handle stay behind. Sharing the memory instead of copying it keeps a start as
// cheap with a catalogue of 100,000 games in memory as with an empty one.
// 0 when it started, else the error number of the failed start.
int startDetached(const LaunchPlan &plan)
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
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0)
        return error;
    if (const int error = posix_spawnattr_init(&attributes); error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    bool prepared =
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        (directory.isEmpty() ||
         posix_spawn_file_actions_addchdir_np(&actions, directory.constData()) == 0) &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &allSignals) == 0;

    const int status = prepared ? spawnFromChild(program.constData(), &actions, &attributes,
                                                 argv.data(), envp.data())
                                : -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!prepared)
        return ENOMEM;
    if (status == -1)
        return ECHILD;
    return WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
}

#else

// Elsewhere Qt starts it, detached in the same way (its intermediate child copies our
// memory). Descriptors we hold without close-on-exec are marked so in the child before
// the program starts; Qt's own are marked already and report the start to us.
int startDetached(const LaunchPlan &plan)
{
    QProcess process;
    process.setChildProcessModifier([] {
        const long limit = sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd) {
            const int flags = fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    });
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
    return process.startDetached() ? 0 : ENOEXEC;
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

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

class UnixShellLauncher : public ShellLauncher
{
public:
    Result execute(const Request &request) override
    {
        try {
            const LaunchPlan plan = PlanLaunch(request, DiskProbe());
            if (plan.kind == LaunchPlan::Kind::Nothing)
                return {false, plan.failure};
            if (plan.program.isEmpty()) {
                if (openWithDesktopServices(plan))
                    return {true, {}};
                return {false, u"No program is set up to open %1."_s.arg(quoted(plan.target))};
            }
            if (const int error = startDetached(plan); error != 0) {
                QString what = quoted(request.file);
                if (plan.kind != LaunchPlan::Kind::NativeProgram)
                    what += u" (through %1)"_s.arg(quoted(plan.program));
                return {false, u"%1 could not be started: %2."_s.arg(what, qt_error_string(error))};
            }
            return {true, {}};
        } catch (...) {
            return {false, u"%1 could not be started."_s.arg(quoted(request.file))};
        }
    }
};

} // namespace

std::unique_ptr<ShellLauncher> CreateShellLauncher()
{
    return std::make_unique<UnixShellLauncher>();
}

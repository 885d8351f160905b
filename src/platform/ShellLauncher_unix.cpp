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

using namespace Qt::StringLiterals;

namespace {

// The disk and PATH as they are.
class DiskProbe : public LaunchProbe
{
public:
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

// Starts the plan's program detached: in a session of its own, with its standard
// input, output and error on the null device, reaped at once so that no zombie is
// left, and never through a shell.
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
    if (!plan.winePrefix.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"WINEPREFIX"_s, plan.winePrefix);
        process.setProcessEnvironment(environment);
    }
    return process.startDetached();
}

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

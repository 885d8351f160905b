#include "platform/LaunchPlan.h"

#include "platform/DesktopEntry.h"
#include "platform/PathResolver.h"
#include "platform/ShellWords.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

using Kind = LaunchPlan::Kind;

bool hasExtension(const QString &name, QStringView extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

bool isWindowsProgramName(const QString &name)
{
    for (QStringView extension : {u".exe", u".com", u".bat", u".cmd", u".msi"}) {
        if (hasExtension(name, extension))
            return true;
    }
    return false;
}

// The desktop's opener: xdg-open where it is installed, else the toolkit's desktop
// services (an empty program).
LaunchPlan openerPlan(Kind kind, const QString &target, const LaunchProbe &probe)
{
    LaunchPlan plan;
    plan.kind = kind;
    plan.target = target;
    plan.program = probe.findExecutable(u"xdg-open"_s);
    if (!plan.program.isEmpty())
        plan.arguments = {target};
    return plan;
}

LaunchPlan winePlan(const QString &file, const QString &parameters, const QString &directory,
                    const QString &prefix, const LaunchProbe &probe)
{
    LaunchPlan plan;
    const QString wine = probe.findExecutable(u"wine"_s);
    if (wine.isEmpty())
        return plan;
    plan.kind = Kind::WindowsProgram;
    plan.program = wine;
    if (hasExtension(file, u".msi"))
        plan.arguments = {u"msiexec"_s, u"/i"_s};
    plan.arguments.append(file);
    plan.arguments.append(SplitWindowsArguments(parameters));
    plan.workingDirectory = directory;
    plan.winePrefix = prefix;
    return plan;
}

bool programExists(const QString &name, const LaunchProbe &probe)
{
    if (!name.contains(u'/'))
        return !probe.findExecutable(name).isEmpty();
    const LaunchProbe::FileFacts facts = probe.file(name);
    return facts.exists && !facts.isDirectory && facts.isExecutable;
}

LaunchPlan desktopEntryPlan(const QString &file, const QString &parameters,
                            const QString &directory, const LaunchProbe &probe)
{
    const DesktopEntry entry = ParseDesktopEntry(probe.desktopEntry(file), DesktopEntryLocale());
    if (!entry.valid || entry.hidden)
        return {};
    if (entry.type == u"Link") {
        if (entry.url.isEmpty())
            return {};
        return openerPlan(Kind::Url, entry.url, probe);
    }
    if (!entry.tryExec.isEmpty() && !programExists(entry.tryExec, probe))
        return {};

    ExecFields fields;
    fields.files = SplitShellWords(parameters);
    fields.location = file;
    QStringList arguments = ExpandExecLine(entry, fields);
    if (arguments.isEmpty())
        return {};
    if (!fields.filesUsed)
        arguments.append(fields.files);

    LaunchPlan plan;
    QString program = arguments.takeFirst();
    if (!program.contains(u'/')) {
        program = probe.findExecutable(program);
        if (program.isEmpty())
            return {};
    }
    plan.kind = Kind::DesktopEntry;
    plan.program = program;
    plan.arguments = arguments;
    plan.workingDirectory = directory;
    if (!entry.path.isEmpty() && probe.file(entry.path).isDirectory)
        plan.workingDirectory = entry.path;
    return plan;
}

} // namespace

bool IsWindowsPath(const QString &name)
{
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 0x80)
        return name.size() == 2 || name[2] == u'\\' || name[2] == u'/';
    return name.startsWith(u"\\\\");
}

bool IsAddressWithScheme(const QString &name)
{
    const qsizetype colon = name.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = name[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}

QString AbsoluteLaunchPath(const QString &name, const QString &baseDirectory)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || IsWindowsPath(name) ||
        IsAddressWithScheme(name))
        return name;
    return QDir(baseDirectory.isEmpty() ? QDir::currentPath() : baseDirectory)
        .absoluteFilePath(name);
}

QString ResolveLaunchPath(const QString &name, const QString &baseDirectory)
{
    if (name.isEmpty() || IsAddressWithScheme(name))
        return name;
    const QString found = ResolveStoredPath(name, baseDirectory);
    return found.isEmpty() ? AbsoluteLaunchPath(name, baseDirectory) : found;
}

QString FindWinePrefix(const QString &path, const LaunchProbe &probe)
{
    QString dir = QDir::cleanPath(path);
    for (qsizetype slash = dir.lastIndexOf(u'/'); slash >= 0; slash = dir.lastIndexOf(u'/')) {
        dir.truncate(slash);
        const QString base = dir + u'/';
        if (!probe.file(base + u"drive_c"_s).isDirectory)
            continue;
        const LaunchProbe::FileFacts registry = probe.file(base + u"system.reg"_s);
        if (registry.exists && !registry.isDirectory)
            return dir.isEmpty() ? u"/"_s : dir;
    }
    return {};
}

LaunchPlan PlanLaunch(const ShellLauncher::Request &request, const LaunchProbe &probe)
{
    if (!request.verb.isEmpty() && request.verb.compare(u"open", Qt::CaseInsensitive) != 0)
        return {};
    if (request.file.isEmpty())
        return {};

    const QString parameters = request.parameters.value_or(QString());
    QString directory;
    if (request.directory && !request.directory->isEmpty()) {
        directory = probe.resolve(*request.directory, request.baseDirectory);
        if (!probe.file(directory).isDirectory)
            directory.clear();
    }

    const QString file = probe.resolve(request.file, request.baseDirectory);
    const LaunchProbe::FileFacts facts = probe.file(file);
    if (!facts.exists) {
        if (IsAddressWithScheme(request.file))
            return openerPlan(Kind::Url, request.file, probe);
        if (IsWindowsPath(request.file) && isWindowsProgramName(request.file))
            return winePlan(request.file, parameters, directory, QString(), probe);
        return {};
    }
    if (facts.isSpecial)
        return {};
    if (facts.isDirectory)
        return openerPlan(Kind::Directory, file, probe);
    if (hasExtension(file, u".desktop"))
        return desktopEntryPlan(file, parameters, directory, probe);

    const bool elf = facts.head.startsWith("\x7f"
                                           "ELF");
    const bool script = facts.head.startsWith("#!");
    if (facts.isExecutable && (elf || script)) {
        LaunchPlan plan;
        plan.kind = Kind::NativeProgram;
        plan.program = file;
        plan.arguments = SplitShellWords(parameters);
        plan.workingDirectory = directory;
        return plan;
    }
    if (isWindowsProgramName(file) || facts.head.startsWith("MZ"))
        return winePlan(file, parameters, directory, FindWinePrefix(file, probe), probe);
    return openerPlan(Kind::Document, file, probe);
}

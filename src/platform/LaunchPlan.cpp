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

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

LaunchPlan failed(const QString &failure)
{
    LaunchPlan plan;
    plan.failure = failure;
    return plan;
}

// The desktop's opener: xdg-open where it is installed, else the toolkit's desktop
// services (an empty program).
LaunchPlan openerPlan(Kind kind, const QString &target, const QString &directory,
                      const LaunchProbe &probe)
{
    LaunchPlan plan;
    plan.kind = kind;
    plan.target = target;
    plan.workingDirectory = directory;
    plan.program = probe.findExecutable(u"xdg-open"_s);
    if (!plan.program.isEmpty())
        plan.arguments = {target};
    return plan;
}

LaunchPlan winePlan(const QString &file, const QString &parameters, const QString &directory,
                    const QString &prefix, const LaunchProbe &probe)
{
    const QString wine = probe.findExecutable(u"wine"_s);
    if (wine.isEmpty())
        return failed(u"%1 is a Windows program. Wine, which starts Windows programs here, "
                      "is not installed."_s.arg(quoted(file)));
    LaunchPlan plan;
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
    if (!entry.valid)
        return failed(u"%1 is not a desktop entry that can be started."_s.arg(quoted(file)));
    if (entry.hidden)
        return failed(u"%1 is a hidden desktop entry: it starts nothing."_s.arg(quoted(file)));
    const QString directoryOfEntry =
        !entry.path.isEmpty() && probe.file(entry.path).isDirectory ? entry.path : directory;
    if (entry.type == u"Link") {
        if (entry.url.isEmpty())
            return failed(u"The link %1 names no address."_s.arg(quoted(file)));
        return openerPlan(Kind::Url, entry.url, directoryOfEntry, probe);
    }
    const auto missingProgram = [&](const QString &program) {
        return failed(
            u"The program %1 that %2 starts was not found."_s.arg(quoted(program), quoted(file)));
    };
    if (!entry.tryExec.isEmpty() && !programExists(entry.tryExec, probe))
        return missingProgram(entry.tryExec);

    ExecFields fields;
    fields.files = SplitShellWords(parameters);
    fields.location = file;
    QStringList arguments = ExpandExecLine(entry, fields);
    if (arguments.isEmpty())
        return failed(u"%1 names no program to start."_s.arg(quoted(file)));
    if (!fields.filesUsed)
        arguments.append(fields.files);

    LaunchPlan plan;
    QString program = arguments.takeFirst();
    if (!program.contains(u'/')) {
        const QString found = probe.findExecutable(program);
        if (found.isEmpty())
            return missingProgram(program);
        program = found;
    }
    plan.kind = Kind::DesktopEntry;
    plan.program = program;
    plan.arguments = arguments;
    plan.workingDirectory = directoryOfEntry;
    return plan;
}

// The folder that `file` starts in when the request names none.
QString ownFolder(const QString &file, const LaunchProbe::FileFacts &facts,
                  const LaunchProbe &probe)
{
    if (!facts.exists)
        return probe.homeDirectory();
    if (facts.isDirectory)
        return file;
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash > 0 ? file.first(slash) : u"/"_s;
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
        return failed(u"%1 cannot be opened with the command \"%2\"."_s.arg(quoted(request.file),
                                                                            request.verb));
    if (request.file.isEmpty())
        return failed(u"No file or folder is named to open."_s);

    const QString parameters = request.parameters.value_or(QString());
    const QString file = probe.resolve(request.file, request.baseDirectory);
    const LaunchProbe::FileFacts facts = probe.file(file);
    const bool address = !facts.exists && IsAddressWithScheme(request.file);
    const bool windowsPath =
        !facts.exists && IsWindowsPath(request.file) && isWindowsProgramName(request.file);
    if (!facts.exists && !address && !windowsPath)
        return failed(u"%1 was not found."_s.arg(quoted(file)));
    if (facts.isSpecial)
        return failed(u"%1 is not a file that can be started."_s.arg(quoted(file)));

    QString directory;
    if (request.directory && !request.directory->isEmpty()) {
        directory = probe.resolve(*request.directory, request.baseDirectory);
        if (!probe.file(directory).isDirectory)
            return failed(u"The working directory %1 of %2 was not found."_s.arg(quoted(directory),
                                                                                 quoted(file)));
    } else {
        directory = ownFolder(file, facts, probe);
    }

    if (address)
        return openerPlan(Kind::Url, request.file, directory, probe);
    if (windowsPath)
        return winePlan(request.file, parameters, directory, QString(), probe);
    if (facts.isDirectory)
        return openerPlan(Kind::Directory, file, directory, probe);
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
    return openerPlan(Kind::Document, file, directory, probe);
}

#include "platform/DesktopEntryShortcut.h"

#include "platform/KelvaroError.h"
#include "platform/ProgramSearch.h"
#include "platform/ShortcutReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

DesktopEntryShortcut
DesktopEntryShortcutOf(const DesktopEntry &entry, const QString &location,
                       const std::function<QString(const QString &)> &findExecutable)
{
    DesktopEntryShortcut result;
    if (!entry.valid) {
        result.problem = u"no [Desktop Entry] group"_s;
        return result;
    }
    if (entry.hidden) {
        result.problem = u"the desktop entry is hidden"_s;
        return result;
    }
    const bool link = entry.type == u"Link";
    if (!link && !entry.type.isEmpty() && entry.type != u"Application") {
        result.problem = u"a desktop entry of type "_s + entry.type;
        return result;
    }

    const DesktopEntryLink fields = DesktopEntryLinkFields(entry, location, findExecutable);
    if (fields.path.isEmpty()) {
        result.problem =
            link ? u"the link has no address"_s : u"the desktop entry starts no program"_s;
        return result;
    }
    TLinkInfoW &info = result.info;
    info.Path = fields.path;
    info.Arguments = fields.arguments;
    info.Description = fields.description;
    info.WorkingDirectory = fields.workingDirectory;
    if (!entry.icon.isEmpty())
        info.IconPath = QDir::isAbsolutePath(entry.icon) ? entry.icon : location;
    info.IconIndex = 0;
    result.title = entry.name;
    return result;
}

namespace ShortcutReaders {

namespace {

QString notAShortcut(const QString &file)
{
    return QStringLiteral("%1 is not a valid shortcut").arg(QDir::toNativeSeparators(file));
}

QString cannotRead(const QString &file, const QFile &f)
{
    return QStringLiteral("Cannot read %1: %2")
        .arg(QDir::toNativeSeparators(file), f.errorString());
}

} // namespace

void readDesktopEntry(const QString &file, TLinkInfoW &info, QString &title)
{
    // Only a regular file: opening a named pipe would wait for a writer, a device
    // could go on for ever.
    const QFileInfo fileInfo(file);
    if (fileInfo.exists() && !fileInfo.isFile())
        throw KelvaroError(notAShortcut(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw KelvaroError(cannotRead(file, f));
    const QByteArray data = f.read(MaxDesktopEntrySize);
    if (f.error() != QFileDevice::NoError)
        throw KelvaroError(cannotRead(file, f));

    const DesktopEntryShortcut shortcut =
        DesktopEntryShortcutOf(ParseDesktopEntry(data, DesktopEntryLocale()),
                               fileInfo.absoluteFilePath(), &FindProgramOnPath);
    if (!shortcut.problem.isEmpty())
        throw KelvaroError(notAShortcut(file) + u" ("_s + shortcut.problem + u')');
    info = shortcut.info;
    title = shortcut.title;
}

} // namespace ShortcutReaders

#include "platform/WinePrefixShortcut.h"

#include "platform/PathResolver.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString WinePrefixOf(const QString &file)
{
    QDir dir = QFileInfo(file).absoluteDir();
    for (;;) {
        if (QFileInfo(dir.filePath(u"drive_c"_s)).isDir() &&
            QFileInfo(dir.filePath(u"dosdevices"_s)).isDir())
            return dir.absolutePath();
        if (!dir.cdUp())
            return {};
    }
}

void MapThroughWinePrefix(TLinkInfoW &info, const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    // Only this prefix: not WINEPREFIX, nor ~/.wine.
    PathResolver::Environment environment;
    environment.windowsNames = true;
    environment.winePrefix = prefix;
    PathResolver resolver(environment);
    resolver.setCaching(true); // the three names usually share their folders
    // Taken from the prefix's drive C, the names find this prefix first even when it
    // lies itself inside another prefix's drive.
    const QString driveC = QDir(prefix).filePath(u"drive_c"_s);
    for (QString *text : {&info.Path, &info.WorkingDirectory, &info.IconPath}) {
        using Root = PathResolution::WindowsName::Root;
        if (PathResolution::parseWindowsName(*text).root != Root::Drive)
            continue;
        if (const QString found = resolver.existingPath(*text, driveC); !found.isEmpty())
            *text = found;
    }
}

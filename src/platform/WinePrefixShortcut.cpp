#include "platform/WinePrefixShortcut.h"

#include "platform/PathResolver.h"
#include "platform/SymbolicLink.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool holdsPrefix(const QString &folder)
{
    return PathResolution::pathExists(folder + u"/dosdevices"_s) &&
           QFileInfo(folder + u"/drive_c"_s).isDir();
}

// The folder whose "dosdevices" the path goes through: "/p/dosdevices/c:/x" gives "/p".
QString prefixOfDosdevices(const QString &directory)
{
    const qsizetype at = directory.lastIndexOf(u"/dosdevices/"_s);
    return at <= 0 ? QString() : directory.left(at);
}

// The folder that drive `letter` of the prefix stands for ("c:" links to "../drive_c");
// empty when the prefix has no such drive.
QString driveRoot(const QString &prefix, QChar letter)
{
    for (const QChar name : {letter.toLower(), letter.toUpper()}) {
        const QString link = prefix + u"/dosdevices/"_s + name + u':';
        if (QString target = SymbolicLinkTarget(link); !target.isEmpty())
            return PathResolution::pathExists(target) ? target : QString();
        if (PathResolution::pathExists(link))
            return link; // a folder of its own
    }
    return {};
}

} // namespace

QString WinePrefixOf(const QString &file)
{
    const QString directory = QDir::cleanPath(QFileInfo(file).absolutePath());
    // Where a shortcut inside a prefix lies: on its drive C, reached directly or
    // through the prefix's drive links, or in the prefix itself. Judged by the names
    // first, so that a shortcut elsewhere costs one status request.
    QStringList candidates{PathResolution::prefixOfDriveC(directory), prefixOfDosdevices(directory),
                           directory};
    for (const QString &candidate : std::as_const(candidates)) {
        if (!candidate.isEmpty() && holdsPrefix(candidate))
            return candidate;
    }
    return {};
}

void MapThroughWinePrefix(TLinkInfoW &info, const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    using PathResolution::WindowsName;
    QHash<QChar, QString> roots;
    std::optional<PathResolver> resolver; // for names whose case differs from the disk's
    for (QString *text : {&info.Path, &info.WorkingDirectory, &info.IconPath}) {
        const WindowsName name = PathResolution::parseWindowsName(*text);
        if (name.root != WindowsName::Root::Drive)
            continue;
        auto root = roots.constFind(name.drive);
        if (root == roots.cend())
            root = roots.insert(name.drive, driveRoot(prefix, name.drive));
        if (root->isEmpty())
            continue;
        // Most names match the disk as written: one status request finds them.
        if (!name.components.contains(u".."_s)) {
            const QString exact = QDir::cleanPath(*root + u'/' + name.components.join(u'/'));
            if (PathResolution::pathExists(exact)) {
                *text = QDir::toNativeSeparators(exact);
                continue;
            }
        }
        if (!resolver) {
            // This prefix only: not WINEPREFIX, nor ~/.wine. Names are taken from its
            // drive C, so that a prefix inside another's drive finds its own drives.
            PathResolver::Environment environment;
            environment.windowsNames = true;
            environment.winePrefix = prefix;
            resolver.emplace(environment);
            resolver->setCaching(true);
        }
        if (const QString found = resolver->existingPath(*text, prefix + u"/drive_c"_s);
            !found.isEmpty())
            *text = found;
    }
}

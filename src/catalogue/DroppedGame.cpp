#include "catalogue/DroppedGame.h"

#include "platform/Shortcut.h"

using namespace Qt::StringLiterals;

namespace {

// A name written as Windows writes it is taken apart as such on every system.
PathSyntax syntaxOf(const QString &path, PathSyntax native)
{
    if (native == PathSyntax::Windows)
        return native;
    const bool windowsName =
        !IsAbsolutePath(path, PathSyntax::Unix) && IsAbsolutePath(path, PathSyntax::Windows);
    return windowsName ? PathSyntax::Windows : native;
}

// "steam://rungameid/70", "https://example.org/": a scheme of two letters or more, so
// that "C:" stays a drive.
bool isAddress(const QString &target)
{
    const qsizetype colon = target.indexOf(u':');
    if (colon < 2 || !target.at(0).isLetter() || target.at(0).unicode() >= 128)
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = target.at(i);
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

QString withTrailingSeparator(const QString &directory, PathSyntax syntax)
{
    const QChar separator = syntax == PathSyntax::Windows ? u'\\' : u'/';
    if (directory.endsWith(separator) || directory.endsWith(u'/'))
        return directory;
    return directory + separator;
}

} // namespace

DroppedKind DroppedKindOf(const QString &path)
{
    const QString extension = ExtractExtension(path);
    if (!IsShortcutExtension(extension))
        return DroppedKind::File;
    return extension == u".lnk" ? DroppedKind::WindowsShortcut : DroppedKind::DesktopEntry;
}

DroppedGame DroppedFileGame(const QString &path, PathSyntax syntax)
{
    DroppedGame game;
    game.GamePath = ExtractDirectory(path, syntax);
    game.Name = RemoveExtension(ExtractFilePart(path, syntax), syntax);
    game.IconLocation = path + u",0"_s;
    game.FileName = path;
    return game;
}

DroppedGame DroppedShortcutGame(const QString &path, DroppedKind kind, const TLinkInfoW &info,
                                const QString &title, PathSyntax syntax)
{
    const PathSyntax targetSyntax = syntaxOf(info.Path, syntax);
    DroppedGame game;
    // An address has no directory to run in.
    game.GamePath = isAddress(info.Path) ? QString() : ExtractDirectory(info.Path, targetSyntax);
    game.Name = RemoveExtension(ExtractFilePart(path, syntax), syntax);
    if (kind == DroppedKind::DesktopEntry) {
        if (!title.isEmpty())
            game.Name = title;
        if (!info.WorkingDirectory.isEmpty())
            game.GamePath = withTrailingSeparator(info.WorkingDirectory, targetSyntax);
    }
    game.FileName = info.Path;
    game.GameParams = info.Arguments;
    game.IconLocation = info.IconPath.isEmpty()
                            ? info.Path + u",0"_s
                            : info.IconPath + u',' + QString::number(info.IconIndex);
    return game;
}

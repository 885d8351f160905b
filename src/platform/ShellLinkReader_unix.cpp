// Windows shortcuts on desktops without the shell's link object: our own reader of
// the binary format.
#include "platform/KelvaroError.h"
#include "platform/ShellLinkFormat.h"
#include "platform/ShortcutReaders.h"
#include "platform/WinePrefixShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace ShortcutReaders {

namespace {

// Real shortcuts hold a few kilobytes at most; anything much larger is not one, and
// is not read into memory whole.
constexpr qint64 MaxShortcutSize = 1 << 20;

QString notAShortcut(const QString &file)
{
    return QStringLiteral("%1 is not a valid shortcut").arg(QDir::toNativeSeparators(file));
}

QByteArray readShortcutFile(const QString &file)
{
    // Only a regular file: opening a named pipe would wait for a writer, a device
    // could go on for ever.
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        throw KelvaroError(notAShortcut(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        throw KelvaroError(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(file), f.errorString()));
    }
    QByteArray data = f.read(MaxShortcutSize + 1);
    if (data.size() > MaxShortcutSize)
        throw KelvaroError(notAShortcut(file));
    if (f.error() != QFileDevice::NoError) {
        throw KelvaroError(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(file), f.errorString()));
    }
    return data;
}

// The process's environment, read directly: building a QProcessEnvironment would cost
// more than reading the whole shortcut.
std::optional<QString> environmentVariable(const QString &name)
{
    if (name.contains(u'=') || name.contains(QChar(0)))
        return std::nullopt; // no variable has such a name
    const QByteArray key = name.toLocal8Bit();
    if (const char *value = std::getenv(key.constData()))
        return QString::fromLocal8Bit(value);
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        if (!equals)
            continue;
        const QString entryName = QString::fromLocal8Bit(*entry, equals - *entry);
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(equals + 1);
    }
    return std::nullopt;
}

} // namespace

void readShellLink(const QString &file, TLinkInfoW &info)
{
    const std::optional<ShellLinkFormat::Link> link =
        ShellLinkFormat::parse(readShortcutFile(file));
    if (!link)
        throw KelvaroError(notAShortcut(file));
    info = ShellLinkFormat::linkInfo(*link, QFileInfo(file).absolutePath(), &environmentVariable);
    MapThroughWinePrefix(info, WinePrefixOf(file));
}

} // namespace ShortcutReaders

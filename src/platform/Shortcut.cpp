#include "platform/Shortcut.h"

#include "platform/ShortcutReaders.h"

namespace ShortcutReaders {

namespace {

// The extension of the last component of the name: from its last dot on.
QStringView extensionOf(QStringView file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QStringView extension = file.sliced(dot);
    if (extension.contains(u'/') || extension.contains(u'\\'))
        return {};
    return extension;
}

} // namespace

void readWindowsShortcut(const QString &file, TLinkInfoW &info, QString &)
{
    readShellLink(file, info);
}

Reader readerFor(const QString &file)
{
    const QStringView extension = extensionOf(file);
    for (const ReaderForExtension &reader : readersByExtension()) {
        if (extension == reader.extension)
            return reader.read;
    }
    return &readWindowsShortcut;
}

} // namespace ShortcutReaders

bool IsShortcutExtension(QStringView extension)
{
    for (const ShortcutReaders::ReaderForExtension &reader :
         ShortcutReaders::readersByExtension()) {
        if (extension == reader.extension)
            return true;
    }
    return false;
}

void ResolveShortcut(const QString &file, TLinkInfoW &info, QString &title)
{
    TLinkInfoW read;
    QString readTitle;
    ShortcutReaders::readerFor(file)(file, read, readTitle);
    info = std::move(read);
    title = std::move(readTitle);
}

void ResolveShortcut(const QString &file, TLinkInfoW &info)
{
    QString title;
    ResolveShortcut(file, info, title);
}

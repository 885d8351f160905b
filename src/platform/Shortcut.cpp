#include "platform/Shortcut.h"

#include "platform/ShortcutReaders.h"

#include <QStringView>

namespace ShortcutReaders {

namespace {

struct ReaderForExtension
{
    QStringView extension; // from the last dot of the file name on, dot included
    Reader read;
};

// A reader for another kind of shortcut (a desktop entry, say) joins this table with
// its extension.
constexpr ReaderForExtension Readers[] = {
    {u".lnk", &readShellLink},
};

} // namespace

Reader readerFor(const QString &file)
{
    for (const ReaderForExtension &reader : Readers) {
        if (file.endsWith(reader.extension))
            return reader.read;
    }
    return &readShellLink;
}

} // namespace ShortcutReaders

void ResolveShortcut(const QString &file, TLinkInfoW &info)
{
    TLinkInfoW read;
    ShortcutReaders::readerFor(file)(file, read);
    info = std::move(read);
}

// The kinds of shortcut of Unix desktops: Windows shortcuts (from Wine prefixes and
// Windows disks) and the desktop's own launchers, desktop entries.
#include "platform/ShortcutReaders.h"

namespace ShortcutReaders {

namespace {

constexpr ReaderForExtension Readers[] = {
    {u".lnk", &readWindowsShortcut},
    {u".desktop", &readDesktopEntry},
};

} // namespace

std::span<const ReaderForExtension> readersByExtension()
{
    return Readers;
}

} // namespace ShortcutReaders

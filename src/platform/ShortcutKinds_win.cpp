// The kinds of shortcut of Windows: its own shortcuts only.
#include "platform/ShortcutReaders.h"

namespace ShortcutReaders {

namespace {

constexpr ReaderForExtension Readers[] = {
    {u".lnk", &readWindowsShortcut},
};

} // namespace

std::span<const ReaderForExtension> readersByExtension()
{
    return Readers;
}

} // namespace ShortcutReaders

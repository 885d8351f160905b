#include "platform/DesktopEntry.h"
#include "platform/IconFileReaders.h"

namespace IconFileReaders {

QString desktopEntryIconValue(QByteArrayView data)
{
    return ParseDesktopEntry(data).icon;
}

} // namespace IconFileReaders

#include "catalogue/EntryPaths.h"

#include "catalogue/GameClasses.h"
#include "platform/PathResolver.h"

QString ResolveEntryPath(const QString &storedName, const TGameList &list)
{
    return ResolveStoredPath(storedName, list.ListDir);
}

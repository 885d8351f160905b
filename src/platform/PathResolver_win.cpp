#include "platform/PathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace PathResolution {

QStringList listDirectory(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

bool pathExists(const QString &path)
{
    return QFileInfo::exists(path);
}

// The system reads its own names: nothing to translate.
bool readsWindowsNames()
{
    return false;
}

} // namespace PathResolution

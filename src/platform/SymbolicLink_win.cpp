#include "platform/SymbolicLink.h"

#include <QDir>
#include <QFileInfo>

QString SymbolicLinkTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? QDir::cleanPath(info.symLinkTarget()) : QString();
}

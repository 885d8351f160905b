#include "platform/SymbolicLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>

#include <unistd.h>

QString SymbolicLinkTarget(const QString &path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return {};
    const QString target = QFile::decodeName(QByteArray(buffer, qsizetype(length)));
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target);
    return QDir::cleanPath(QFileInfo(path).absolutePath() + u'/' + target);
}

#include "platform/PathResolver.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace PathResolution {

QStringList listDirectory(const QString &path)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

bool pathExists(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Catalogues written on Windows are read here as Windows would read them.
bool readsWindowsNames()
{
    return true;
}

} // namespace PathResolution

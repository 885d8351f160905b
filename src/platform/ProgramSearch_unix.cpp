#include "platform/ProgramSearch.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

QString FindProgramOnPath(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    const char *path = std::getenv("PATH");
    if (!path)
        return {};
    const QByteArray file = QFile::encodeName(name);
    char candidate[PATH_MAX];
    for (const char *start = path;;) {
        const char *end = std::strchr(start, ':');
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        // Only absolute folders: an empty or relative entry would find programs in
        // whatever the current directory happens to be.
        if (length > 0 && start[0] == '/' && length + 1 + size_t(file.size()) < sizeof candidate) {
            std::memcpy(candidate, start, length);
            size_t at = length;
            if (candidate[at - 1] != '/')
                candidate[at++] = '/';
            std::memcpy(candidate + at, file.constData(), size_t(file.size()) + 1);
            struct stat st;
            if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate, X_OK) == 0)
                return QFile::decodeName(candidate);
        }
        if (!end)
            return {};
        start = end + 1;
    }
}

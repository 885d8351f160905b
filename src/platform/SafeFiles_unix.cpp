#include "platform/SafeFilesSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFiles {

namespace {

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    return Kind::Other;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool missingError(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

OpenResult openRegular(QFile &file, const QString &path, Kind *kind, QString *error)
{
    Kind found = System::kindOf(path, error);
    if (kind)
        *kind = found;
    if (found == Kind::Missing)
        return error && !error->isEmpty() ? OpenResult::Failed : OpenResult::Missing;
    // Only a regular file is opened at all: opening some devices has effects of its own.
    if (found != Kind::Regular)
        return OpenResult::NotRegular;

    // Between the look and the opening, a pipe may have taken the file's place: opened
    // without blocking, it is then recognised and closed without being read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int saved = errno;
        if (missingError(saved))
            return OpenResult::Missing;
        if (error)
            *error = systemError(saved);
        return OpenResult::Failed;
    }
    struct stat st;
    const bool examined = ::fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        found = examined ? kindOfMode(st.st_mode) : Kind::Other;
        ::close(fd);
        if (kind)
            *kind = found;
        return OpenResult::NotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file.errorString();
        ::close(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

namespace System {

Kind kindOf(const QString &path, QString *error)
{
    if (error)
        error->clear();
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int saved = errno;
        if (error && !missingError(saved))
            *error = systemError(saved);
        return Kind::Missing;
    }
    return kindOfMode(st.st_mode);
}

bool isPlainRegularFile(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseSensitive;
}

bool isWritable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void startWriteback(QFile &file)
{
#if defined(__linux__)
    // Asks for the data to be written now; the sync that follows then mostly finds it
    // done, and the file system can commit the files of one save together.
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
#endif
}

bool syncFile(QFile &file)
{
    int result;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = systemError(errno);
    return false;
}

void syncDirectory(const QString &directory)
{
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot sync a directory; the renames stand anyway
    ::close(fd);
}

} // namespace System

} // namespace SafeFiles

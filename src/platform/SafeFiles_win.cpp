#include "platform/SafeFilesSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include <io.h>
#include <windows.h>

namespace SafeFiles {

namespace {

QString lastError()
{
    return qt_error_string(int(GetLastError()));
}

HANDLE osHandle(QFile &file)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
}

} // namespace

OpenResult openRegular(QFile &file, const QString &path, Kind *kind, QString *error)
{
    Kind found = System::kindOf(path, error);
    if (kind)
        *kind = found;
    if (found == Kind::Missing)
        return error && !error->isEmpty() ? OpenResult::Failed : OpenResult::Missing;
    if (found != Kind::Regular)
        return OpenResult::NotRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return OpenResult::Missing;
        if (error)
            *error = file.errorString();
        return OpenResult::Failed;
    }
    // Device names ("CON", "COM1") open like files; opening one does not wait, reading
    // might, so it is closed unread.
    if (GetFileType(osHandle(file)) != FILE_TYPE_DISK) {
        file.close();
        if (kind)
            *kind = Kind::Device;
        return OpenResult::NotRegular;
    }
    return OpenResult::Opened;
}

namespace System {

Kind kindOf(const QString &path, QString *error)
{
    if (error)
        error->clear();
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        if (error && code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            *error = lastError();
        return Kind::Missing;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::Directory;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Device;
    return Kind::Regular;
}

bool isPlainRegularFile(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseInsensitive;
}

bool isWritable(const QString &path)
{
    return QFileInfo(path).isWritable();
}

void startWriteback(QFile &) {}

bool syncFile(QFile &file)
{
    return FlushFileBuffers(osHandle(file)) != 0;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = lastError();
    return false;
}

void syncDirectory(const QString &)
{
    // A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
}

} // namespace System

} // namespace SafeFiles

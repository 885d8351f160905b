#pragma once

// The operating system's part of SafeFiles (SafeFiles_unix.cpp, SafeFiles_win.cpp).

#include "platform/SafeFiles.h"

class QFile;

namespace SafeFiles::System {

// What stands at the path, symbolic links followed. Missing also when it cannot be
// examined at all; `error` then says why (empty when it simply does not exist).
Kind kindOf(const QString &path, QString *error = nullptr);
// True when a regular file (not a symbolic link, which is never followed) stands at
// the path.
bool isPlainRegularFile(const QString &path);
// How the file system compares names: without regard to case on Windows.
Qt::CaseSensitivity fileNameCase();
// Whether this process may write into the existing file.
bool isWritable(const QString &path);
// Starts writing the file's data to the disk without waiting for it, so that the
// syncs of many files can overlap. Does nothing where the system cannot.
void startWriteback(QFile &file);
// Waits until the file's data and size are on the disk.
bool syncFile(QFile &file);
// Renames `from` over `to` in one step, replacing `to`.
bool renameOver(const QString &from, const QString &to, QString *error);
// Makes the names in the directory durable (a rename in it survives a power cut).
void syncDirectory(const QString &directory);

} // namespace SafeFiles::System

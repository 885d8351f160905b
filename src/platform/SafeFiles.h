#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// Reading files that must be ordinary files, and replacing files so that a failure or
// a crash never leaves one half-written.
namespace SafeFiles {

// What stands at a path, symbolic links followed.
enum class Kind { Missing, Regular, Directory, Pipe, Socket, Device, Other };

// "a directory", "a named pipe", "a socket", "a device", "not a file".
QString describe(Kind kind);

enum class OpenResult { Opened, Missing, NotRegular, Failed };

// Opens `path` for reading only when it is a regular file, and never waits: a named
// pipe, socket or device is recognised without being read, so that no list file can
// block the program. `kind` receives what was found; `error` the system's reason when
// opening failed.
OpenResult openRegular(QFile &file, const QString &path, Kind *kind = nullptr,
                       QString *error = nullptr);

// The file that writes to `path` land in: symbolic links followed to their target,
// which need not exist.
QString writeTarget(const QString &path);

// The temporary files of this writer are named after the file they replace: its name,
// a dot and six characters, letters and digits with at least one capital, one small
// letter and one digit ("Kelvaro.ini.q7RxAe"). True when `name` is such a name for
// `fileName` (both without directories).
bool isTemporaryName(const QString &name, const QString &fileName);

// Removes what a save interrupted by a crash or a kill left behind: for every file of
// `files` (after writeTarget), the regular files beside it named as this writer names
// its temporaries. Nothing else is touched: no other name, no directory, no symbolic
// link. Each directory is listed once. Only call it while no other process can be
// saving these files (this process holds the single-instance lock). Returns how many
// were removed.
int removeLeftoverTemporaries(const QStringList &files);

// New contents for one or more files, put in place together.
//
// stage() writes each new content beside its file under a temporary name; commit()
// first syncs every temporary to the disk, then renames each over its file (one atomic
// step per file), then syncs the directories, so that a power cut after a successful
// commit cannot bring old files back. A failure before the first rename, or dropping
// the object without commit(), removes every temporary and leaves every file as it
// was.
class Replacement
{
public:
    Replacement();
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    // Stages `bytes` as the whole new content of `path`. A file that already holds
    // exactly these bytes is left alone. Refuses (returns false) a file that exists but
    // is not a regular file or cannot be written, and any failure to write the
    // temporary.
    bool stage(const QString &path, QByteArrayView bytes);
    // Stages the removal of `path`; a missing file is what is wanted anyway, and a
    // failure to remove it is ignored.
    void stageRemoval(const QString &path);
    // After stage() returned false: the number of the call whose file failed (usually
    // that call; an earlier one when syncing its temporary failed meanwhile).
    qsizetype failedCall() const;
    // Makes commit() record its steps in a journal at `path` (platform/CommitJournal.h)
    // before the first of them, whenever more than one file changes: a kill during the
    // renames then leaves a record from which the next start completes them.
    void setJournal(const QString &path);
    // What commit() returns when the journal could not be written: no file changed.
    static constexpr qsizetype JournalFailed = -2;

    // Puts everything staged in place. Returns the number of the stage() or
    // stageRemoval() call (counted from 0) whose file failed, JournalFailed, or -1 when
    // all went well.
    // A failure while syncing the temporaries changes no file; a rename that fails
    // (which the checks of stage() make unlikely) leaves that file as it was, and the
    // other files are still put in place.
    qsizetype commit();
    // Removes every temporary; nothing staged is put in place.
    void discard();

    // Writes the bytes as the new content of `path` in one step: stage() and commit().
    static bool replace(const QString &path, QByteArrayView bytes);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace SafeFiles

#pragma once

#include <QLockFile>
#include <QString>

// The lock of one catalogue: a file beside its root list ("Kelvaro.ini.lock"), held
// only while a save or a sweep of leftover temporaries runs. Any Kelvaro that works on
// the catalogue, from whatever session or user, takes it, so that no two of them save
// or sweep at the same time, while each may keep running.
class CatalogueLock
{
public:
    enum class State {
        Locked,
        // Another program held it for the whole wait.
        Busy,
        // The lock file cannot be made (the directory cannot be written).
        Unavailable,
    };

    // How long a save waits for another one to end.
    static constexpr int DefaultWaitMs = 30000;
    // A lock file that names no owner (its maker was killed before writing it) is
    // taken over once it is this old.
    static constexpr int UnreadableLockGraceMs = 2000;

    // Takes the lock of the catalogue whose root list is `rootListFile`, waiting up to
    // `waitMs`. A lock left by a program that has ended is taken over.
    explicit CatalogueLock(const QString &rootListFile, int waitMs = DefaultWaitMs);
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock &) = delete;
    CatalogueLock &operator=(const CatalogueLock &) = delete;

    State state() const { return m_state; }
    bool isLocked() const { return m_state == State::Locked; }
    QString fileName() const;

    static QString pathFor(const QString &rootListFile);

private:
    QLockFile m_lock;
    State m_state = State::Unavailable;
};

#include "catalogue/CatalogueLock.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString CatalogueLock::pathFor(const QString &rootListFile)
{
    return rootListFile + u".lock"_s;
}

CatalogueLock::CatalogueLock(const QString &rootListFile, int waitMs)
    : m_lock(pathFor(rootListFile))
{
    // Held for one save only, yet a save of a huge catalogue may take long: only an
    // owner that has ended makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(waitMs)) {
        m_state = State::Locked;
    } else if (m_lock.error() != QLockFile::LockFailedError) {
        m_state = State::Unavailable;
    } else if (!m_lock.getLockInfo(nullptr, nullptr, nullptr) &&
               QFileInfo(m_lock.fileName()).lastModified().msecsTo(QDateTime::currentDateTime()) >
                   UnreadableLockGraceMs &&
               m_lock.removeStaleLockFile() && m_lock.tryLock(0)) {
        // No owner can be read from the file: one was killed between making it and
        // writing its name. Removing it cannot take the lock from a live owner, whose
        // own lock on the file makes the removal fail.
        m_state = State::Locked;
    } else {
        m_state = State::Busy;
    }
}

CatalogueLock::~CatalogueLock() = default; // QLockFile removes the file it holds

QString CatalogueLock::fileName() const
{
    return m_lock.fileName();
}

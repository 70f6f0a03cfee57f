#include "app/SingleInstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString& runtimeFolder)
    : m_lock(std::make_unique<QLockFile>(QDir(runtimeFolder).filePath(lockFileName())))
{
    // Only a dead owner makes the lock stale, never its age: the phone runs for days.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

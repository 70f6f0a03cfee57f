#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QLockFile judges a lock left behind by the process id written in it, and a killed phone's id can
// come back as a live process, even as this very phone in a fresh process namespace. The owner of a
// live lock also holds an flock on the file (QLockFile takes it before it writes the file's content),
// so a lock file with content that nobody holds an flock on was left by a phone that is gone.
bool removeIfUnheld(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info
    {
    };
    const bool stale = ::fstat(fd, &info) == 0 && info.st_size > 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Another start may have replaced the file since it was opened here; only the very file found
    // stale is removed, never a fresh lock that now holds the name.
    struct stat named
    {
    };
    const bool same = stale && ::stat(native.constData(), &named) == 0 && named.st_dev == info.st_dev &&
                      named.st_ino == info.st_ino;
    const bool removed = same && ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

SingleInstance::SingleInstance(const QString& runtimeFolder)
    : m_path(QDir(runtimeFolder).filePath(lockFileName())), m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead owner makes the lock stale, never its age: the phone runs for days.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (m_lock->tryLock(0))
        return true;
    return m_lock->error() == QLockFile::LockFailedError && removeIfUnheld(m_path) && m_lock->tryLock(0);
}

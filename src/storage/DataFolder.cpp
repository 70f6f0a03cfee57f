#include "storage/DataFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

DataFolder::DataFolder(QString path) : m_path(std::move(path)) {}

QString DataFolder::filePath(const QString& fileName) const
{
    return m_path + QLatin1Char('/') + fileName;
}

bool DataFolder::ensureQuietly() const
{
    const QByteArray native = QFile::encodeName(m_path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return errno != ENOENT;
    // A folder made looser by hand or by an older copy of the phone still holds the account file:
    // take it back to the owner alone.
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 07777) != 0700)
        ::chmod(native.constData(), 0700);
    return true;
}

bool DataFolder::ensure() const
{
    if (ensureQuietly())
        return true;
    std::printf("CreateDirectory failed (%d)\n", errno);
    std::fflush(stdout);
    return false;
}

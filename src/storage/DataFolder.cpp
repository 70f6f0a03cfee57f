#include "storage/DataFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

DataFolder::DataFolder(QString path) : m_path(std::move(path)) {}

QString DataFolder::filePath(const QString& fileName) const
{
    return m_path + QLatin1Char('/') + fileName;
}

bool DataFolder::ensureQuietly() const
{
    const QByteArray native = QFile::encodeName(m_path);
    return ::mkdir(native.constData(), 0700) == 0 || errno != ENOENT;
}

bool DataFolder::ensure() const
{
    if (ensureQuietly())
        return true;
    std::printf("CreateDirectory failed (%d)\n", errno);
    std::fflush(stdout);
    return false;
}

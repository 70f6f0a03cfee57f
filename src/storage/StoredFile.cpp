#include "storage/StoredFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace StoredFile {

bool read(const DataFolder& folder, const QString& fileName, const std::function<void(RecordReader&)>& read)
{
    if (!folder.ensure())
        return false;
    QFile file(folder.filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The records are read from memory: a file device asks the file system for its size at every
    // string, which made a full address book slow to open. A file too large for that is read as is.
    constexpr qint64 largestInMemory = 64 * 1024 * 1024;
    if (file.size() > largestInMemory) {
        RecordReader reader(file);
        read(reader);
        return true;
    }
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RecordReader reader(buffer);
    read(reader);
    return true;
}

static mode_t toMode(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    if (permissions & QFileDevice::ReadOwner)
        mode |= S_IRUSR;
    if (permissions & QFileDevice::WriteOwner)
        mode |= S_IWUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    return mode;
}

bool write(const DataFolder& folder, const QString& fileName, const std::function<void(RecordWriter&)>& write,
           QFileDevice::Permissions permissions)
{
    if (!folder.ensure())
        return false;
    QSaveFile file(folder.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set the mode on the temporary file before any byte is written, so a protected password is
    // never readable by others, not even for a moment.
    if (::fchmod(file.handle(), toMode(permissions)) != 0) {
        file.cancelWriting();
        return false;
    }
    RecordWriter writer(file);
    write(writer);
    if (!writer.ok()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace StoredFile

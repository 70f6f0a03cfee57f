#pragma once

#include "storage/RecordWriter.h"

#include <QBuffer>

#include <functional>

// Builds stored-file bytes record by record, for test files and expected file contents.
inline QByteArray records(const std::function<void(RecordWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    RecordWriter writer(buffer);
    write(writer);
    return bytes;
}

#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// Writes integer and string records. Strings are always written in the wide form. After the first
// failed write every later one is skipped and ok() stays false.
class RecordWriter
{
public:
    explicit RecordWriter(QIODevice& device);

    void writeInt(qint32 value);
    void writeString(const QString& text);

    bool ok() const { return m_ok; }

private:
    void writeBytes(const void* data, qint64 size);
    template <typename T> void writeLittleEndian(T value);

    QIODevice& m_device;
    bool m_ok = true;
};

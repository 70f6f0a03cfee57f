#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QIODevice;

// Reads the integer and string records every stored file is made of. The first record that cannot
// be read (out of bytes, or a length the file cannot hold) ends the read: every later call fails too.
class RecordReader
{
public:
    explicit RecordReader(QIODevice& device);

    std::optional<qint32> readInt();
    std::optional<QString> readString();

    bool failed() const { return m_failed; }
    // True when the next read would find no bytes at all (as opposed to a cut record).
    bool atEnd() const;

private:
    bool readBytes(void* out, qint64 size);
    template <typename T> std::optional<T> readLittleEndian();
    std::optional<QString> fail();

    QIODevice& m_device;
    bool m_failed = false;
};

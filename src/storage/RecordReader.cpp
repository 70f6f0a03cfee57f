#include "storage/RecordReader.h"

#include <QIODevice>
#include <QtEndian>

namespace {
constexpr quint64 largestLength = 2147483647;
}

RecordReader::RecordReader(QIODevice& device) : m_device(device) {}

bool RecordReader::readBytes(void* out, qint64 size)
{
    if (m_failed || m_device.read(static_cast<char*>(out), size) != size) {
        m_failed = true;
        return false;
    }
    return true;
}

template <typename T> std::optional<T> RecordReader::readLittleEndian()
{
    uchar bytes[sizeof(T)];
    if (!readBytes(bytes, sizeof(T)))
        return std::nullopt;
    return qFromLittleEndian<T>(bytes);
}

bool RecordReader::atEnd() const
{
    return m_device.atEnd();
}

std::optional<QString> RecordReader::fail()
{
    m_failed = true;
    return std::nullopt;
}

std::optional<qint32> RecordReader::readInt()
{
    return readLittleEndian<qint32>();
}

std::optional<QString> RecordReader::readString()
{
    // The length prefix grows in steps: a byte, then 16, 32 and 64 bits, each step taken when the
    // previous one holds all ones. A wide text is marked by 0xFF followed by the 16-bit value 0xFFFE.
    bool wide = false;
    auto b = readLittleEndian<quint8>();
    if (!b)
        return std::nullopt;
    quint64 length = *b;
    if (*b == 0xFF) {
        auto w = readLittleEndian<quint16>();
        if (!w)
            return std::nullopt;
        if (*w == 0xFFFE) {
            wide = true;
            b = readLittleEndian<quint8>();
            if (!b)
                return std::nullopt;
            length = *b;
            if (*b == 0xFF) {
                w = readLittleEndian<quint16>();
                if (!w)
                    return std::nullopt;
            }
        }
        if (length == 0xFF || !wide) {
            length = *w;
            if (*w == 0xFFFF) {
                auto d = readLittleEndian<quint32>();
                if (!d)
                    return std::nullopt;
                length = *d;
                if (*d == 0xFFFFFFFFu) {
                    auto q = readLittleEndian<quint64>();
                    if (!q)
                        return std::nullopt;
                    if (*q > largestLength)
                        return fail();
                    length = *q;
                }
            }
        }
    }

    const quint64 bytes = wide ? length * 2 : length;
    // A length the rest of the file cannot hold is malformed; checking first keeps a damaged
    // file from asking for gigabytes.
    if (!m_device.isSequential() && bytes > static_cast<quint64>(m_device.bytesAvailable()))
        return fail();
    QByteArray raw(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    if (bytes > 0 && !readBytes(raw.data(), static_cast<qint64>(bytes)))
        return std::nullopt;
    if (!wide)
        return QString::fromLocal8Bit(raw);
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (quint64 i = 0; i < length; ++i)
        text[static_cast<qsizetype>(i)] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
    return text;
}

/*
 * Writes little-endian records through the device, and skips every write after the first short
 * one. Strings always take the wide form that RecordReader::readString recognises by its 0xFF,
 * 0xFFFE start.
 */
#include "storage/RecordWriter.h"

#include <QIODevice>
#include <QtEndian>

RecordWriter::RecordWriter(QIODevice& device) : m_device(device) {}

void RecordWriter::writeBytes(const void* data, qint64 size)
{
    if (m_ok && m_device.write(static_cast<const char*>(data), size) != size)
        m_ok = false;
}

template <typename T> void RecordWriter::writeLittleEndian(T value)
{
    uchar bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    writeBytes(bytes, sizeof(T));
}

void RecordWriter::writeInt(qint32 value)
{
    writeLittleEndian<qint32>(value);
}

void RecordWriter::writeString(const QString& text)
{
    // n counts UTF-16 code units. For 300 units the prefix is FF, FE FF, FF, then 2C 01, followed
    // by 600 bytes; 3 units need only FF FE FF 03.
    const quint64 n = static_cast<quint64>(text.size());
    writeLittleEndian<quint8>(0xFF);
    writeLittleEndian<quint16>(0xFFFE);
    if (n < 0xFF) {
        writeLittleEndian<quint8>(static_cast<quint8>(n));
    } else {
        writeLittleEndian<quint8>(0xFF);
        // From 0xFFFE up, the 16-bit step holds all ones and the 32-bit length follows.
        if (n < 0xFFFE) {
            writeLittleEndian<quint16>(static_cast<quint16>(n));
        } else {
            writeLittleEndian<quint16>(0xFFFF);
            if (n < 0xFFFFFFFFu) {
                writeLittleEndian<quint32>(static_cast<quint32>(n));
            } else {
                writeLittleEndian<quint32>(0xFFFFFFFFu);
                writeLittleEndian<quint64>(n);
            }
        }
    }
    QByteArray units(static_cast<qsizetype>(n * 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), units.data() + 2 * i);
    writeBytes(units.constData(), units.size());
}

#pragma once

#include "storage/RecordWriter.h"

#include <QBuffer>
#include <QVariantList>

// The bytes of a stored file holding these records: ints become integer records, texts string records.
inline QByteArray recordBytes(const QVariantList& records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RecordWriter writer(buffer);
    for (const QVariant& record : records) {
        if (record.typeId() == QMetaType::Int)
            writer.writeInt(record.toInt());
        else
            writer.writeString(record.toString());
    }
    return buffer.data();
}

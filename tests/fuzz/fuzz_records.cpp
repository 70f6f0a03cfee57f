// The record reader on any bytes: reads stay inside the input, a failed read ends the reading, and
// what was read writes back as records that read the same.
#include "FuzzSupport.h"
#include "storage/RecordReader.h"
#include "storage/RecordWriter.h"

#include <QBuffer>
#include <QList>
#include <QVariant>

namespace {

// Reads records in the order the bits of `plan` say (1: a string, 0: an integer) until one fails.
QVariantList readPlanned(const QByteArray& input, quint32 plan)
{
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    RecordReader reader(buffer);
    QVariantList values;
    for (int n = 0; n < 32; ++n) {
        if (plan & (1u << n)) {
            const std::optional<QString> text = reader.readString();
            if (!text)
                break;
            Fuzz::require(text->size() <= input.size(), "a string is no longer than the input");
            values << *text;
        } else {
            const std::optional<qint32> value = reader.readInt();
            if (!value)
                break;
            values << *value;
        }
        Fuzz::require(buffer.pos() <= input.size(), "no read past the input");
    }
    Fuzz::require(!reader.readInt() || !reader.failed(), "a failed reader stays failed");
    if (reader.failed())
        Fuzz::require(!reader.readString() && !reader.readInt(), "every read after a failure fails");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const quint32 plan =
        quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
    const QVariantList values = readPlanned(Fuzz::bytes(data + 4, size - 4), plan);

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    RecordWriter writer(buffer);
    for (const QVariant& value : values) {
        if (value.typeId() == QMetaType::QString)
            writer.writeString(value.toString());
        else
            writer.writeInt(value.toInt());
    }
    Fuzz::require(writer.ok(), "records write to memory");
    const QVariantList again = readPlanned(written, plan);
    Fuzz::require(again.mid(0, values.size()) == values, "records written back read the same");
    return 0;
}

/*
 * Checks that RecordWriter and RecordReader agree on how strings and 32-bit integers are stored,
 * by writing into an in-memory QBuffer and reading the same bytes back. Strings are written wide:
 * a marker, then a length prefix, then UTF-16 code units. The reader also accepts narrow UTF-8
 * records and every longer length form. Malformed input must make readString return nothing and
 * leave the reader failed.
 */
#include "storage/RecordReader.h"
#include "storage/RecordWriter.h"

#include <QBuffer>
#include <QTest>

namespace {

// The QBuffer writes through to the local array, so the result is exactly what one writeString
// call produced.
QByteArray written(const QString& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    RecordWriter writer(buffer);
    writer.writeString(text);
    return bytes;
}

std::optional<QString> readBack(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return RecordReader(buffer).readString();
}

// Each UTF-16 code unit is written low byte first, so "ab" gives 61 00 62 00.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each prefix is everything that comes before the characters. For "ab" it ends in 02, the
    // count of UTF-16 units. The 254/255 and 65533/65534 rows sit on each side of the points where
    // the count moves to a longer form. The non-Latin row shows that the count is in units, not
    // UTF-8 bytes, which would be 5.
    void stringsAreWrittenWide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("empty") << QString() << QByteArray::fromHex("fffeff00");
        QTest::newRow("ab") << QStringLiteral("ab") << QByteArray::fromHex("fffeff02");
        QTest::newRow("254 units") << QString(254, QLatin1Char('x')) << QByteArray::fromHex("fffefffe");
        QTest::newRow("255 units") << QString(255, QLatin1Char('x')) << QByteArray::fromHex("fffeffffff00");
        QTest::newRow("65533 units") << QString(65533, QLatin1Char('x'))
                                     << QByteArray::fromHex("fffeffffFDFF");
        QTest::newRow("65534 units") << QString(65534, QLatin1Char('x'))
                                     << QByteArray::fromHex("fffeffffffff"
                                                            "feff0000");
        QTest::newRow("non-Latin") << QStringLiteral("\u00e9\u4e2d") << QByteArray::fromHex("fffeff02");
    }

    void stringsAreWrittenWide()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, prefix);
        const QByteArray bytes = written(text);
        QCOMPARE(bytes, prefix + utf16(text));
        QCOMPARE(readBack(bytes), std::optional<QString>(text));
    }

    void integersAreLittleEndian()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        RecordWriter writer(buffer);
        writer.writeInt(1);
        writer.writeInt(-2);
        QCOMPARE(bytes, QByteArray::fromHex("01000000feffffff"));
        buffer.close();
        // Reopening the buffer resets its position to 0, so the reader sees both integers written
        // above.
        buffer.open(QIODevice::ReadOnly);
        RecordReader reader(buffer);
        QCOMPARE(reader.readInt(), std::optional<qint32>(1));
        QCOMPARE(reader.readInt(), std::optional<qint32>(-2));
        // Once the eight bytes are used up, a third read returns nothing.
        QCOMPARE(reader.readInt(), std::nullopt);
    }

    // Rows without the marker are narrow records whose length counts UTF-8 bytes, so c3 a9 makes
    // one character. The wide rows use longer length forms than their text needs.
    void readerTakesEveryLengthForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("narrow") << QByteArray("\x03"
                                              "abc",
                                              4)
                                << QStringLiteral("abc");
        QTest::newRow("narrow empty") << QByteArray("\x00", 1) << QString();
        QTest::newRow("narrow UTF-8") << QByteArray("\x02\xc3\xa9", 3) << QStringLiteral("\u00e9");
        QTest::newRow("narrow 16-bit length")
            << QByteArray::fromHex("ff0300") + "xyz" << QStringLiteral("xyz");
        QTest::newRow("narrow 32-bit length")
            << QByteArray::fromHex("ffffff02000000") + "hi" << QStringLiteral("hi");
        QTest::newRow("wide 16-bit length for a short text")
            << QByteArray::fromHex("fffeffff0200") + utf16(QStringLiteral("ok")) << QStringLiteral("ok");
        QTest::newRow("wide 32-bit length")
            << QByteArray::fromHex("fffeffffffff01000000") + utf16(QStringLiteral("z"))
            << QStringLiteral("z");
        QTest::newRow("wide 64-bit length")
            << QByteArray::fromHex("fffeffffffffffffffff0100000000000000") + utf16(QStringLiteral("q"))
            << QStringLiteral("q");
    }

    void readerTakesEveryLengthForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(readBack(bytes), std::optional<QString>(expected));
    }

    // Each row is cut short or declares a length that cannot be met: for example three units
    // announced with only two present, or a 32-bit length far beyond the four bytes that follow.
    void malformedRecordsEndTheRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("marker cut") << QByteArray::fromHex("fffe");
        QTest::newRow("characters cut") << QByteArray::fromHex("fffeff03") + utf16(QStringLiteral("ab"));
        QTest::newRow("64-bit length above 2^31-1")
            << QByteArray::fromHex("fffeffffffffffffffff0000008000000000") + QByteArray(64, 'a');
        QTest::newRow("32-bit length beyond the file")
            << QByteArray::fromHex("fffeffffffff00000010") + "abcd";
    }

    void malformedRecordsEndTheRead()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        RecordReader reader(buffer);
        QCOMPARE(reader.readString(), std::nullopt);
        // After a failure, even an integer read returns nothing.
        QVERIFY(reader.failed());
        QCOMPARE(reader.readInt(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

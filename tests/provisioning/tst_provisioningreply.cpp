/*
 * Checks ProvisioningReply::parse and the ReplyNumbers helpers. parse reads the string members of
 * a JSON object and yields an empty reply for anything else, including text nested past its depth
 * limit. The helpers read integers from the text of a member. nested() probes the depth limit: 32
 * levels still parse, and 33 do not.
 */
#include "provisioning/ProvisioningReply.h"

#include <QTest>

namespace {

// A reply object `depth` levels deep in all: its "x" member holds arrays down to the last level.
QByteArray nested(int depth)
{
    // The outer object counts as one level, so depth 1 gives "x":0 and depth 4 gives "x":[[[]]].
    const qsizetype arrays = depth - 1;
    const QByteArray value = arrays > 0 ? QByteArray(arrays, '[') + QByteArray(arrays, ']') : QByteArray("0");
    return "{\"status\":\"1\",\"x\":" + value + "}";
}

} // namespace

class TestProvisioningReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsStringMembersOnly()
    {
        const ProvisioningReply reply =
            ProvisioningReply::parse("{\"status\":\"1\",\"ip\":\"10.0.0.1\",\"size\":12,\"vpn\":null,"
                                     "\"prefix\":{\"a\":\"b\"},\"oldkey\":[\"x\"],\"ivr\":\"ignored\","
                                     "\"header\":\"Caf\\u00e9 \\\"Q\\\"\"}");
        QCOMPARE(reply.value("status"), QStringLiteral("1"));
        QCOMPARE(reply.value("ip"), QStringLiteral("10.0.0.1"));
        QCOMPARE(reply.value("header"), QStringLiteral("Café \"Q\""));
        for (const char* member : {"size", "vpn", "prefix", "oldkey", "missing"})
            QCOMPARE(reply.value(member), QString());
    }

    void notAnObjectHasNoMembers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("status=1");
        QTest::newRow("an array") << QByteArray("[\"status\",\"1\"]");
        QTest::newRow("cut off") << QByteArray("{\"status\":\"1\",\"ip\":\"x");
        QTest::newRow("garbage after the object") << QByteArray("{\"status\":\"1\"} x");
        // A whole reply's worth of nesting: refused, not followed down.
        const QByteArray deep = QByteArray(32 * 1024, '[') + QByteArray(32 * 1024, ']');
        QTest::newRow("64 KiB of nested arrays") << QByteArray("{\"status\":\"1\",\"x\":" + deep + "}");
        // 5000 '{' that are never closed are also refused rather than followed down.
        QTest::newRow("nested objects") << QByteArray("{\"status\":\"1\",\"x\":" + QByteArray(5000, '{'));
        QTest::newRow("one level too deep") << nested(33);
    }

    // Members next to nesting a real reply could have still read.
    void shallowNestingKeepsTheMembers_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("none") << 1;
        QTest::newRow("a few levels") << 4;
        // 32 is the object plus 31 arrays, the deepest nesting that still keeps status.
        QTest::newRow("at the limit") << 32;
    }

    void shallowNestingKeepsTheMembers()
    {
        QFETCH(int, depth);
        QCOMPARE(ProvisioningReply::parse(nested(depth)).value("status"), QStringLiteral("1"));
    }

    void notAnObjectHasNoMembers()
    {
        QFETCH(QByteArray, text);
        const ProvisioningReply reply = ProvisioningReply::parse(text);
        QVERIFY(reply.isEmpty());
        QCOMPARE(reply.value("status"), QString());
    }

    void textEndsAtTheFirstZeroByte()
    {
        QByteArray text("{\"status\":\"1\"}");
        // Nothing after the zero byte is read, so the trailing bytes do not count as garbage after
        // the object and the reply keeps its members.
        text.append('\0').append("trailing bytes");
        QCOMPARE(ProvisioningReply::parse(text).value("status"), QStringLiteral("1"));
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // decimal skips leading blanks, takes an optional sign and reads digits up to the first
        // non-digit. No digits give 0, and values outside int range clamp to its limits, e.g.
        // "99999999999" gives 2147483647.
        QTest::newRow("plain") << QStringLiteral("5060") << 5060;
        QTest::newRow("blanks and sign") << QStringLiteral("  \t-42") << -42;
        QTest::newRow("plus") << QStringLiteral("+7") << 7;
        QTest::newRow("digits then text") << QStringLiteral("30s") << 30;
        QTest::newRow("no digits") << QStringLiteral("abc") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("sign only") << QStringLiteral("-") << 0;
        QTest::newRow("blank between sign and digits") << QStringLiteral("- 5") << 0;
        QTest::newRow("too large") << QStringLiteral("99999999999") << 2147483647;
        // Writing the minimum as -2147483647 - 1 avoids the literal 2147483648, which does not fit
        // in an int.
        QTest::newRow("too small") << QStringLiteral("-99999999999") << int(-2147483647 - 1);
    }

    void decimal()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ReplyNumbers::decimal(text), value);
    }

    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("value");
        // field reads at most three characters from the position, e.g. "123-456-789" at 4 reads
        // "456" and "12345" at 0 reads "123". Fewer characters at the end give a shorter number
        // ("78"), while a position past the end or text without digits gives 0.
        QTest::newRow("first group") << QStringLiteral("123-456-789") << 0 << 123;
        QTest::newRow("second group") << QStringLiteral("123-456-789") << 4 << 456;
        QTest::newRow("third group") << QStringLiteral("123-456-789") << 8 << 789;
        QTest::newRow("third group missing") << QStringLiteral("123-456") << 8 << 0;
        QTest::newRow("shorter at the end") << QStringLiteral("123-456-78") << 8 << 78;
        QTest::newRow("only three characters") << QStringLiteral("12345") << 0 << 123;
        QTest::newRow("leading zeros") << QStringLiteral("007-010") << 4 << 10;
        QTest::newRow("off") << QStringLiteral("off") << 0 << 0;
    }

    void field()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, value);
        QCOMPARE(ReplyNumbers::field(text, position), value);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningReply)
#include "tst_provisioningreply.moc"

/*
 * Tests how DefaultRoute decides whether a default route exists, using route tables given as bytes
 * in the text layout of the Linux route tables. Data-driven rows cover the IPv4 and IPv6 parsers
 * separately. readsTheRouteTables then checks the file-reading path through a DefaultRoute built
 * on two paths in a temporary directory.
 */
#include "net/DefaultRoute.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds only the IPv4 header line, so a table made of this alone has no routes and counts as
// empty.
const QByteArray ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Used both after a real default row and on its own; on its own it must not count as a default
// route.
const QByteArray ipv6LoopbackReject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

} // namespace

class TestDefaultRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ipv4DefaultRoute_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("connected");
        // Every IPv4 row below is a variation of this one, so each expected result isolates one
        // field the parser has to check.
        QTest::newRow("gateway") << ipv4Header +
                                        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 << true;
        QTest::newRow("only a local network")
            << ipv4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
            << false;
        // Differs from the "gateway" row only in the Flags field, so a parser that looked only at
        // the zero destination would wrongly report true here.
        QTest::newRow("default route down")
            << ipv4Header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
            << false;
        QTest::newRow("empty table") << ipv4Header << false;
        // An empty byte array, with no header line at all, stands for an unreadable file and must
        // still give false rather than fail.
        QTest::newRow("no file") << QByteArray() << false;
    }

    void ipv4DefaultRoute()
    {
        QFETCH(QByteArray, table);
        QFETCH(bool, connected);
        QCOMPARE(DefaultRoute::hasIpv4DefaultRoute(table), connected);
    }

    void ipv6DefaultRoute_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("connected");
        QTest::newRow("gateway")
            << QByteArray("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                          "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n") +
                   ipv6LoopbackReject
            << true;
        QTest::newRow("only the unreachable route on lo") << ipv6LoopbackReject << false;
        QTest::newRow("a network, no default")
            << QByteArray("fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
                          "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n")
            << false;
    }

    void ipv6DefaultRoute()
    {
        QFETCH(QByteArray, table);
        QFETCH(bool, connected);
        QCOMPARE(DefaultRoute::hasIpv6DefaultRoute(table), connected);
    }

    // Both paths point into a fresh empty directory, so at first neither file exists.
    void readsTheRouteTables()
    {
        QTemporaryDir dir;
        const QString v4 = dir.filePath(QStringLiteral("route"));
        const QString v6 = dir.filePath(QStringLiteral("ipv6_route"));
        const DefaultRoute route(v4, v6);
        QVERIFY(!route.exists()); // neither file exists

        // Only the IPv6 file is written, which shows that one family's default route is enough for
        // exists() to return true.
        QFile file(v6);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                   "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n");
        file.close();
        // The same route object now returns true, so exists() reads the files on each call rather
        // than when the object is constructed.
        QVERIFY(route.exists());
    }
};

QTEST_GUILESS_MAIN(TestDefaultRoute)
#include "tst_defaultroute.moc"

// The engine library's own rules, without liblinphone: the codec order it builds from the phone's
// priorities and its reading of the kernel's routing tables.
#include "CodecOrder.h"
#include "DefaultRoute.h"

#include <QTest>

class EngineInternalsTest : public QObject
{
    Q_OBJECT

private:
    // The order in which `codecs` would be offered.
    static QStringList offerOrder(const CodecOrder& order, const QStringList& codecs)
    {
        QList<QPair<int, QString>> ranked;
        for (const QString& text : codecs) {
            CodecOrder::Codec codec;
            if (CodecOrder::parse(text.toStdString(), codec) && order.rank(codec) >= 0)
                ranked.append({order.rank(codec), text});
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList result;
        for (const auto& entry : ranked)
            result << entry.second;
        return result;
    }

private Q_SLOTS:
    void ordersCodecsByTheirLastPriority_data()
    {
        QTest::addColumn<QStringList>("calls");  // "codec=priority", in call order
        QTest::addColumn<QStringList>("offered");

        const QStringList defaults{QStringLiteral("G729/8000/1=255"), QStringLiteral("G723/8000/1=0"),
                                   QStringLiteral("PCMU/8000/1=0"), QStringLiteral("PCMA/8000/1=0")};
        QTest::newRow("defaults only") << defaults
                                       << QStringList{QStringLiteral("G729/8000/1"), QStringLiteral("PCMU/8000/1"),
                                                      QStringLiteral("PCMA/8000/1")};
        QTest::newRow("file ranks PCMU, PCMA and lowers G.729")
            << defaults + QStringList{QStringLiteral("PCMU/8000/1=255"), QStringLiteral("PCMA/8000/1=254"),
                                      QStringLiteral("G729/8000/1=0")}
            << QStringList{QStringLiteral("PCMU/8000/1"), QStringLiteral("PCMA/8000/1"), QStringLiteral("G729/8000/1")};
        QTest::newRow("equal priorities keep the first naming order")
            << defaults + QStringList{QStringLiteral("PCMA/8000/1=255")}
            << QStringList{QStringLiteral("G729/8000/1"), QStringLiteral("PCMA/8000/1"), QStringLiteral("PCMU/8000/1")};
        QTest::newRow("names differ in case only")
            << QStringList{QStringLiteral("pcmu/8000/1=1"), QStringLiteral("PCMU/8000/1=9"),
                           QStringLiteral("PCMA/8000=5")}
            << QStringList{QStringLiteral("PCMU/8000/1"), QStringLiteral("PCMA/8000/1")};
        QTest::newRow("malformed names are ignored")
            << QStringList{QStringLiteral("PCMU=255"), QStringLiteral("/8000/1=255"), QStringLiteral("PCMA/x/1=255"),
                           QStringLiteral("PCMA/8000/1=3")}
            << QStringList{QStringLiteral("PCMA/8000/1")};
    }

    void ordersCodecsByTheirLastPriority()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, offered);
        CodecOrder order;
        for (const QString& call : calls) {
            const auto split = call.lastIndexOf(QLatin1Char('='));
            order.set(call.left(split).toStdString(), call.mid(split + 1).toInt());
        }
        const QStringList available{QStringLiteral("PCMU/8000/1"), QStringLiteral("PCMA/8000/1"),
                                    QStringLiteral("G729/8000/1"), QStringLiteral("opus/48000/2")};
        QCOMPARE(offerOrder(order, available), offered);
    }

    void findsTheDefaultRoute_data()
    {
        const QString header = QStringLiteral(
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
        QTest::addColumn<QString>("ipv4");
        QTest::addColumn<QString>("ipv6");
        QTest::addColumn<bool>("found");

        QTest::newRow("IPv4 default via a gateway")
            << header + QStringLiteral("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n") << QString()
            << true;
        QTest::newRow("IPv4 local network only")
            << header + QStringLiteral("eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n") << QString()
            << false;
        QTest::newRow("default route that is down")
            << header + QStringLiteral("eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n") << QString()
            << false;
        QTest::newRow("IPv6 default")
            << header
            << QStringLiteral("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n")
            << true;
        QTest::newRow("IPv6 unreachable placeholder on loopback")
            << header
            << QStringLiteral("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n")
            << false;
        QTest::newRow("empty tables") << QString() << QString() << false;
    }

    void findsTheDefaultRoute()
    {
        QFETCH(QString, ipv4);
        QFETCH(QString, ipv6);
        QFETCH(bool, found);
        QCOMPARE(DefaultRoute::inIpv4Table(ipv4.toStdString()) || DefaultRoute::inIpv6Table(ipv6.toStdString()),
                 found);
    }
};

QTEST_GUILESS_MAIN(EngineInternalsTest)

#include "tst_engine_internals.moc"

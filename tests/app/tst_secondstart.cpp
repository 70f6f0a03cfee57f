#include "app/InstanceChannel.h"
#include "app/LinkRequests.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

// A second start runs in a process of its own; a thread stands in for it here, so that the running
// phone's event loop can answer meanwhile.
bool sendFromAnotherStart(const QString& runtimeFolder, const QString& address)
{
    bool sent = false;
    QThread* start = QThread::create([&] { sent = InstanceChannel::send(runtimeFolder, address, 5000); });
    start->start();
    // send() gives up on its own within its timeouts.
    while (!start->wait(10))
        QCoreApplication::processEvents();
    delete start;
    return sent;
}

} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsTheRequestToTheRunningPhone_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("show") << QString();
        QTest::newRow("address") << QStringLiteral("sip:100@127.0.0.1");
        QTest::newRow("non-ASCII") << QStringLiteral("sip:m\u00fcller@h");
    }

    void handsTheRequestToTheRunningPhone()
    {
        QFETCH(QString, address);
        QTemporaryDir runtime;
        InstanceChannel running(runtime.path());
        QVERIFY(running.listen());
        QSignalSpy requests(&running, &InstanceChannel::requested);

        QVERIFY(sendFromAnotherStart(runtime.path(), address));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 10000);
        QCOMPARE(requests.at(0).at(0).toString(), address);
    }

    // A new line in an address would start a second request.
    void anAddressIsOneRequest()
    {
        QTemporaryDir runtime;
        InstanceChannel running(runtime.path());
        QVERIFY(running.listen());
        QSignalSpy requests(&running, &InstanceChannel::requested);
        QVERIFY(sendFromAnotherStart(runtime.path(), QStringLiteral("sip:1@h\nshow")));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 10000);
        QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("sip:1@h show"));
    }

    void noRunningPhone()
    {
        QTemporaryDir runtime;
        QVERIFY(!InstanceChannel::send(runtime.path(), QString(), 1000));
        // A socket left by a phone that died answers nobody, and the next phone replaces it.
        QFile stale(runtime.filePath(InstanceChannel::socketName()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(!InstanceChannel::send(runtime.path(), QString(), 1000));
        InstanceChannel next(runtime.path());
        QVERIFY(next.listen());
    }

    void oversizedOrUnknownRequestsAreDropped()
    {
        QTemporaryDir runtime;
        InstanceChannel running(runtime.path());
        QVERIFY(running.listen());
        QSignalSpy requests(&running, &InstanceChannel::requested);
        sendFromAnotherStart(runtime.path(),
                             QStringLiteral("sip:") +
                                 QString(InstanceChannel::kMaxRequestBytes, QLatin1Char('1')));
        QLocalSocket other;
        other.connectToServer(runtime.filePath(InstanceChannel::socketName()));
        QVERIFY(other.waitForConnected(5000));
        other.write("dial 100\n");
        QVERIFY(other.waitForBytesWritten(5000));
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QLocalSocket::UnconnectedState, 10000);
        QVERIFY(sendFromAnotherStart(runtime.path(), QString()));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 10000);
        QCOMPARE(requests.at(0).at(0).toString(), QString());
    }

    // Requests wait for the sign-in, and an address for the registration within the grace.
    // The phone comes forward at once, while the address waits for the sign-in and then for the
    // phone to be free (no box, no call under way). Of several waiting addresses the last counts.
    void requestsWaitForSignInThenForAFreePhone()
    {
        bool signedIn = false;
        bool mustWait = true;
        int broughtForward = 0;
        QStringList offered;
        LinkRequests requests({[&] { return signedIn; }, [&] { return mustWait; }, [&] { ++broughtForward; },
                               [&](const QString& address) { offered << address; }});
        requests.request(QStringLiteral("sip:1@h"));
        requests.request(QStringLiteral("sip:2@h"));
        requests.request(QString());
        QCOMPARE(broughtForward, 3);
        QTest::qWait(500);
        QVERIFY(offered.isEmpty());

        signedIn = true;
        QTest::qWait(500);
        QCOMPARE(broughtForward, 3);
        QVERIFY(offered.isEmpty());
        QVERIFY(requests.pending());

        mustWait = false;
        QTRY_COMPARE_WITH_TIMEOUT(offered, QStringList{QStringLiteral("sip:2@h")}, 5000);
        QVERIFY(!requests.pending());

        // A free, signed-in phone: at once; a plain "show" offers nothing.
        requests.request(QString());
        requests.request(QStringLiteral("tel:100"));
        QCOMPARE(broughtForward, 5);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.last(), QStringLiteral("tel:100"));
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"

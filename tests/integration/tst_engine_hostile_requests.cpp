// Requests anyone can send a phone, sent to a live engine registered with Kamailio: methods the
// phone has no use for, oversized and unparsable addresses, torn and broken offers (several after
// RFC 4475's torture messages), and requests from a host that is not the service. Each is answered
// by the engine, never offered to the phone as a call, and the engine takes a normal call after it.
#include "EngineHarness.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

using namespace EngineHarness;

namespace {

// The account the engine registers at the registrar in initTestCase, registered again with other
// URIs by the last tests, and the user takesANormalCall dials through the registrar.
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("queen-of-hearts");

// A host on loopback that is not the registrar (127.0.0.1): someone who found the phone's port.
const QHostAddress Stranger(QStringLiteral("127.0.0.2"));

// A minimal session description offering one audio stream on port 40000 with payload 0 (PCMU)
// only; INVITE rows send it as the body, and the no-codec row rewrites its codec.
const QByteArray Offer = "v=0\r\n"
                         "o=caller 1 1 IN IP4 127.0.0.1\r\n"
                         "s=-\r\n"
                         "c=IN IP4 127.0.0.1\r\n"
                         "t=0 0\r\n"
                         "m=audio 40000 RTP/AVP 0\r\n"
                         "a=rtpmap:0 PCMU/8000\r\n";

// A request in the form of the table below: %TARGET% is where it is sent (host:port), %SELF% the
// sender's address, %BRANCH% and %CALLID% fresh per sending, %LENGTH% the body's length.
QByteArray request(QByteArray head, const QByteArray& body, const QString& target, const QString& self)
{
    // Counts every request built in the process, so each sending gets its own branch and Call-ID:
    // the third request, say, carries z9hG4bK-hostile-3 and hostile-3@test. Distinct values keep
    // one case's request from being matched to an earlier transaction, and the branch keeps the
    // z9hG4bK prefix RFC 3261 gives to branches.
    static int sent = 0;
    ++sent;
    head.replace("%TARGET%", target.toLatin1());
    head.replace("%SELF%", self.toLatin1());
    head.replace("%BRANCH%", QByteArray("z9hG4bK-hostile-" + QByteArray::number(sent)));
    head.replace("%CALLID%", QByteArray("hostile-" + QByteArray::number(sent) + "@test"));
    // The length is the body's byte count, and only the head is rewritten below, so the body goes
    // out exactly as given and the number stays true; the row that overwrites this placeholder
    // beforehand keeps its own value.
    head.replace("%LENGTH%", QByteArray::number(body.size()));
    // The table writes header lines ending in a bare \n, and each becomes the CRLF that SIP
    // requires.
    head.replace("\n", "\r\n");
    // The extra CRLF is the empty line that closes the header section, so the body starts right
    // after it, even when it is empty.
    return head + "\r\n" + body;
}

// Builds a request head addressed to alice at the target, naming `method` in both the request line
// and CSeq and appending `extra` after CSeq. A non-empty `from` replaces the default From line and
// must end in \n itself. The rport parameter in Via asks for the answer at the source port, which
// send() listens on.
QByteArray headOf(const QByteArray& method, const QByteArray& extra, const QByteArray& from = {})
{
    return method +
           " sip:alice@%TARGET% SIP/2.0\n"
           "Via: SIP/2.0/UDP %SELF%;branch=%BRANCH%;rport\n"
           "Max-Forwards: 70\n" +
           (from.isEmpty() ? QByteArray("From: \"Caller\" <sip:caller@%SELF%>;tag=hostile\n") : from) +
           "To: <sip:alice@%TARGET%>\n"
           "Call-ID: %CALLID%\n"
           "CSeq: 1 " +
           method + "\n" + extra;
}

// An INVITE head with a Contact and an SDP body. Later rows edit its output with
// QByteArray::replace on the exact Contact, To and CSeq texts written here and in headOf, so
// changing those texts would silently turn such rows into plain INVITEs.
QByteArray invite(const QByteArray& from)
{
    return headOf("INVITE",
                  "Contact: <sip:caller@%SELF%>\nContent-Type: application/sdp\nContent-Length: %LENGTH%\n",
                  from);
}

} // namespace

// One engine, started once in initTestCase and registered for alice, serves every case. Each case
// checks the final answer to one request, that no call reached the phone, and that an ordinary
// call still does, so a request that leaves the engine stuck fails in its own case.
class HostileRequests : public QObject
{
    Q_OBJECT

    Recorder& recorder() { return Recorder::instance(); }

    // Sends the request (`head` and `body`, see request()) over UDP from `from` to `port` on
    // 127.0.0.1; the final answer's status, or 0 when none comes within `ms`.
    int send(const QByteArray& head, const QByteArray& body, const QHostAddress& from, quint16 port,
             int ms = 3000)
    {
        // Bound to `from` on a port the system picks. A failed bind yields -1, which no expected
        // list contains, so the case fails instead of waiting.
        QUdpSocket socket;
        if (!socket.bind(from, 0))
            return -1;
        // Written into Via, From and Contact so that answers come back to this socket's own
        // address and port.
        const QString self = QStringLiteral("%1:%2").arg(from.toString()).arg(socket.localPort());
        const QString target = QStringLiteral("127.0.0.1:%1").arg(port);
        socket.writeDatagram(request(head, body, target, self), QHostAddress::LocalHost, port);
        QElapsedTimer timer;
        timer.start();
        // Matches only a status line such as "SIP/2.0 405 ...", never a request line, and captures
        // its three digits.
        static const QRegularExpression statusLine(QStringLiteral("^SIP/2.0 (\\d{3}) "));
        while (timer.elapsed() < ms) {
            if (!socket.hasPendingDatagrams()) {
                // With nothing to read, queued Qt events run for up to 20 ms, and then the socket
                // waits up to 20 ms more, so the loop keeps polling until `ms` has passed.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                socket.waitForReadyRead(20);
                continue;
            }
            // Sized to the waiting datagram so that one read takes it whole.
            QByteArray datagram(static_cast<int>(socket.pendingDatagramSize()), Qt::Uninitialized);
            socket.readDatagram(datagram.data(), datagram.size());
            const auto match = statusLine.match(QString::fromLatin1(datagram));
            // Provisional answers below 200, like 100 Trying, are skipped: if 100 and then 405
            // arrive, 405 is returned.
            if (match.hasMatch() && match.captured(1).toInt() >= 200)
                return match.captured(1).toInt();
        }
        // Silence until the deadline gives 0, which rows listing 0 accept as the request having
        // been dropped.
        return 0;
    }

    // No call was offered to the phone; one that was is declined, so that the next case starts clean.
    bool noCallOffered()
    {
        // Gives any offer the request caused time to reach the recorder. A positive value is a
        // call id; only a negative one counts as nothing offered, so 0 also fails.
        QTest::qWait(300);
        const int offered = recorder().lastIncomingCall();
        if (offered > 0)
            m_engine->answerCall(offered, 603);
        return offered < 0;
    }

    // A normal call through the registrar is offered, and declined by the test.
    bool takesANormalCall()
    {
        // Cleared so that a call recorded earlier cannot satisfy the wait below.
        recorder().clear();
        SippPeer caller(m_bed->environment().work() + QStringLiteral("/sipp"));
        // The sipp scenario calls alice through the registrar's port, with a free port for its own
        // media; a scenario that cannot start fails the check.
        if (!caller.startClient(QStringLiteral("uac-refused.xml"),
                                QStringLiteral("127.0.0.1:%1").arg(m_bed->registrar().port()), Alice,
                                {QStringLiteral("rtpport=%1").arg(freePort())}))
            return false;
        if (!recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000))
            return false;
        // Rejected with 486 once it is offered; the check passes only when sipp then exits with
        // status 0.
        m_engine->answerCall(recorder().lastIncomingCall(), 486);
        return caller.waitForExit(10000) == 0;
    }

    // Owns the registrar, the engine and their environment for the whole run; it is created in
    // initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<CallTestBed> m_bed;
    // Points into m_bed, so it is valid only while m_bed lives, and it stays null until
    // initTestCase has started the bed.
    EngineLibrary* m_engine = nullptr;
    // The engine's own SIP port, chosen before start so that cases can send straight to it and
    // bypass the registrar.
    quint16 m_enginePort = 0;

private Q_SLOTS:
    void initTestCase()
    {
        {
            QUdpSocket probe;
            if (!probe.bind(Stranger, 0))
                QSKIP("no second loopback address to send from");
        }
        m_bed = std::make_unique<CallTestBed>();
        m_enginePort = freePort(true);
        // start returns an empty string on success and the reason otherwise, which QVERIFY2
        // prints.
        const QString failure = m_bed->start({Alice, AlicePassword}, 0, m_enginePort);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_engine = &m_bed->engine();
        // Both callbacks feed the Recorder singleton that noCallOffered, takesANormalCall and the
        // registration waits read.
        m_engine->setCallStateCallback(&recordCallState);
        m_engine->setCallIncomingCallback(&recordCallIncoming);
    }

    void cleanupTestCase()
    {
        // m_bed stays null when initTestCase skipped before creating it.
        if (m_bed)
            m_bed->stop();
    }

    // Each case begins with an empty recorder, so offers or registrations from an earlier case
    // count for nothing.
    void init() { recorder().clear(); }

    // Each row is one request: its head with placeholders, its body, whether it goes to the
    // registrar's port instead of the engine's, and the final statuses accepted.
    void hostileRequestIsAnsweredAndNeverOffered_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("viaRegistrar");
        QTest::addColumn<QList<int>>("answers"); // 0: no answer at all (belle-sip drops what it cannot read)

        // Ends the head with a zero length for requests without a body; the MESSAGE rows use
        // %LENGTH% instead, so the five bytes of "hello" are counted.
        const QByteArray noBody = "Content-Length: 0\n";
        const QByteArray longName =
            "From: \"" + QByteArray(2000, 'N') + "\" <sip:caller@%SELF%>;tag=hostile\n";
        const QByteArray longUser = "From: <sip:" + QByteArray(2000, '9') + "@%SELF%>;tag=hostile\n";

        // Methods the phone has no use for, outside a call.
        QTest::newRow("MESSAGE through the registrar")
            << headOf("MESSAGE", "Content-Type: text/plain\nContent-Length: %LENGTH%\n")
            << QByteArray("hello") << true << QList<int>{405};
        QTest::newRow("MESSAGE") << headOf("MESSAGE", "Content-Type: text/plain\nContent-Length: %LENGTH%\n")
                                 << QByteArray("hello") << false << QList<int>{405};
        QTest::newRow("SUBSCRIBE") << headOf("SUBSCRIBE",
                                             "Event: presence\nContact: <sip:caller@%SELF%>\n" + noBody)
                                   << QByteArray() << false << QList<int>{405};
        QTest::newRow("PUBLISH") << headOf("PUBLISH", "Event: presence\n" + noBody) << QByteArray() << false
                                 << QList<int>{405};
        QTest::newRow("INFO outside a call")
            << headOf("INFO", noBody) << QByteArray() << false << QList<int>{405};
        QTest::newRow("NOTIFY outside a call")
            << headOf("NOTIFY", "Event: refer\nSubscription-State: active\n" + noBody) << QByteArray()
            << false << QList<int>{405};
        QTest::newRow("REFER outside a call")
            << headOf("REFER",
                      "Refer-To: <sip:19005550100@127.0.0.1>\nContact: <sip:caller@%SELF%>\n" + noBody)
            << QByteArray() << false << QList<int>{405};
        // 481 says the dialog or transaction does not exist, unlike the 405 for methods refused
        // outright.
        QTest::newRow("BYE outside a call")
            << headOf("BYE", noBody) << QByteArray() << false << QList<int>{481};
        // A method the stack does not know gets 501 rather than 405.
        QTest::newRow("unknown method")
            << headOf("NEWMETHOD", noBody) << QByteArray() << false << QList<int>{501};

        // Addresses that do not parse or carry far too much.
        QTest::newRow("From display name of 2000 characters through the registrar")
            << invite(longName) << Offer << true << QList<int>{400};
        QTest::newRow("From display name of 2000 characters")
            << invite(longName) << Offer << false << QList<int>{400};
        QTest::newRow("From user part of 2000 digits")
            << invite(longUser) << Offer << false << QList<int>{400};
        // Built by replacing the To line in the INVITE's output, so the text searched for must
        // match headOf exactly.
        QTest::newRow("To display name of 2000 characters")
            << QByteArray(invite({}))
                   .replace("To: <sip:alice@%TARGET%>",
                            QByteArray("To: \"" + QByteArray(2000, 'T') + "\" <sip:alice@%TARGET%>"))
            << Offer << false << QList<int>{400};
        QTest::newRow("Contact display name of 2000 characters")
            << QByteArray(invite({}))
                   .replace("Contact: <sip:caller@%SELF%>",
                            QByteArray("Contact: \"" + QByteArray(2000, 'C') + "\" <sip:caller@%SELF%>"))
            << Offer << false << QList<int>{400};
        QTest::newRow("Contact that is no address")
            << QByteArray(invite({}))
                   .replace("Contact: <sip:caller@%SELF%>", "Contact: not an address at all")
            << Offer << false << QList<int>{400};
        // Removing the line together with its \n leaves the rest of the head intact.
        QTest::newRow("INVITE without a Contact")
            << QByteArray(invite({})).replace("Contact: <sip:caller@%SELF%>\n", "") << Offer << false
            << QList<int>{400};
        // Such a request may be dropped unread (0) or refused with 400; either passes, but no call
        // may result.
        QTest::newRow("unterminated quoted display name (RFC 4475 3.1.2.6)")
            << invite("From: \"Bob <sip:caller@%SELF%>;tag=hostile\n") << Offer << false
            << QList<int>{0, 400};
        QTest::newRow("From with no address at all")
            << invite("From: ;tag=hostile\n") << Offer << false << QList<int>{0, 400};
        // A CSeq number beyond the range of a 64-bit unsigned integer.
        QTest::newRow("scalar fields with overlarge values (RFC 4475 3.1.2.4)")
            << QByteArray(invite({})).replace("CSeq: 1 INVITE", "CSeq: 36893488147419103232 INVITE") << Offer
            << false << QList<int>{0, 400};

        // Bodies.
        QTest::newRow("Content-Length larger than the message (RFC 4475 3.1.2.7)")
            << QByteArray(invite({})).replace("Content-Length: %LENGTH%", "Content-Length: 9999") << Offer
            << false << QList<int>{0, 400};
        // A body labelled SDP that holds none must get 488 Not Acceptable Here.
        QTest::newRow("offer that is not SDP")
            << invite({}) << QByteArray("this is no session description\r\n") << false << QList<int>{488};
        // Both replacements are needed: "RTP/AVP 0" becomes "RTP/AVP 3" on the m= line and the
        // rtpmap becomes "3 GSM/8000", so the offer stays consistent and only its codec differs.
        QTest::newRow("offer with no codec in common")
            << invite({}) << QByteArray(Offer).replace("RTP/AVP 0", "RTP/AVP 3").replace("0 PCMU", "3 GSM")
            << false << QList<int>{488};
    }

    void hostileRequestIsAnsweredAndNeverOffered()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(bool, viaRegistrar);
        QFETCH(QList<int>, answers);

        const quint16 port = viaRegistrar ? m_bed->registrar().port() : m_enginePort;
        const int answer = send(head, body, QHostAddress::LocalHost, port);
        QVERIFY2(answers.contains(answer), qPrintable(QString::number(answer)));
        // Both checks follow every row, so a request that leaves a call behind or stops the engine
        // from taking calls fails its own row.
        QVERIFY(noCallOffered());
        QVERIFY(takesANormalCall());
    }

    void optionsAreStillAnswered()
    {
        const QByteArray head = headOf("OPTIONS", "Accept: application/sdp\nContent-Length: 0\n");
        QCOMPARE(send(head, {}, QHostAddress::LocalHost, m_bed->registrar().port()), 200);
    }

    // Three requests that the engine treats differently when they come through the service; from
    // Stranger, all three must get 403.
    void requestFromAHostThatIsNotTheServiceIsRefused_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("INVITE") << invite({}) << Offer;
        QTest::newRow("OPTIONS") << headOf("OPTIONS", "Content-Length: 0\n") << QByteArray();
        QTest::newRow("MESSAGE") << headOf("MESSAGE", "Content-Type: text/plain\nContent-Length: %LENGTH%\n")
                                 << QByteArray("hello");
    }

    void requestFromAHostThatIsNotTheServiceIsRefused()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QCOMPARE(send(head, body, Stranger, m_enginePort), 403);
        QVERIFY(noCallOffered());
        QVERIFY(takesANormalCall());
    }

    void serviceStillRingsAfterTheNetworkReturns()
    {
        // Without a network namespace of its own, changing the default route would touch the
        // host's real routes, so the test skips.
        if (!privateNetwork())
            QSKIP("needs a network namespace of its own (run as root with unshare)");
        QVERIFY(setDefaultRoute(false));
        // Without a default route, the registration must be reported as 503 within 5 seconds.
        const bool lost = recorder().waitForRegistration(503, 5000);
        // The route is restored before `lost` is checked, so a failed check still leaves the
        // namespace with its default route for the cases after it.
        QVERIFY(setDefaultRoute(true));
        QVERIFY(lost);
        QVERIFY(recorder().waitForRegistration(200, 5000));
        QVERIFY(takesANormalCall());
        recorder().clear();
        QCOMPARE(send(invite({}), Offer, Stranger, m_enginePort), 403);
        QVERIFY(noCallOffered());
    }

    void registrarGivenByNameIsRecognised()
    {
        // The registrar's name is resolved by the SIP stack; its address is the service's.
        const QString uri = QStringLiteral("sip:%1@localhost:%2").arg(Alice).arg(m_bed->registrar().port());
        const int account = m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword,
                                                      QString(), 1, 300, 0, 30, 1);
        QVERIFY(account > 0);
        QVERIFY(recorder().waitForRegistration(200, 10000));
        QVERIFY(takesANormalCall());
        recorder().clear();
        // A stranger's INVITE must still get 403 while the account names the registrar by host
        // name.
        QCOMPARE(send(invite({}), Offer, Stranger, m_enginePort), 403);
        QVERIFY(noCallOffered());
    }

    void onlyTheAccountsTransportListens()
    {
        // Registered over UDP: nothing answers on the SIP port over TCP.
        QTcpSocket tcp;
        // With the account registered over UDP, a TCP connection to the engine's port must be
        // refused outright, not merely time out.
        tcp.connectToHost(QHostAddress::LocalHost, m_enginePort);
        QVERIFY(!tcp.waitForConnected(2000));
        QCOMPARE(tcp.error(), QAbstractSocket::ConnectionRefusedError);

        // Registered over TCP: the port takes TCP, and nothing reads it over UDP.
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_bed->registrar().port());
        // Registers alice again, this time over TCP, as the comment above says.
        QVERIFY(m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword, QString(), 1,
                                          300, 0, 30, 0) > 0);
        QVERIFY(recorder().waitForRegistration(200, 10000));
        QTcpSocket overTcp;
        overTcp.connectToHost(QHostAddress::LocalHost, m_enginePort);
        QVERIFY(overTcp.waitForConnected(2000));
        // A UDP OPTIONS sent to the engine's port now gets no answer within 1.5 s, so send returns
        // 0.
        QCOMPARE(
            send(headOf("OPTIONS", "Content-Length: 0\n"), {}, QHostAddress::LocalHost, m_enginePort, 1500),
            0);
        // Over TCP too the registrar's requests are the service's, and a message is still refused.
        QVERIFY(takesANormalCall());
        // Cleared so that noCallOffered judges only the MESSAGE that follows, not the call just
        // taken.
        recorder().clear();
        QCOMPARE(send(headOf("MESSAGE", "Content-Type: text/plain\nContent-Length: %LENGTH%\n"), "hello",
                      QHostAddress::LocalHost, m_bed->registrar().port()),
                 405);
        QVERIFY(noCallOffered());
    }
};

QUARN_INTEGRATION_MAIN(HostileRequests)
#include "tst_engine_hostile_requests.moc"

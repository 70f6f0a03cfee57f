// The engine's restart of its SIP stack for a keep-alive interval the running stack cannot take,
// run in-process with liblinphone. Two pieces are this test's own: the running stack never takes a
// new interval (so every other interval needs a new core), and the core maker fails on demand.
// Also which of the process's descriptors the worker takes for SIP sockets.
#include "CoreLife.h"
#include "Engine.h"
#include "RegistrationStatus.h"
#include "SipListenerHook.h"
#include "SipSockets.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The engine's belle-sip hook stays out of this program: with no SIP provider seen the running
// stack cannot take a new interval, as when liblinphone's calls do not reach the hook.
bool SipListenerHook::setUdpKeepAlive(int)
{
    return false;
}

void SipListenerHook::trustServiceHosts(std::vector<std::string>) {}

void SipListenerHook::resolveServiceHostsAgain() {}

namespace {

std::atomic<int> coresMade{0};
std::atomic<bool> failNextCore{false};

LinphoneCore* makeCoreOrFail(const LinphoneFactory* factory, LinphoneConfig* config, void* context)
{
    ++coresMade;
    if (failNextCore.exchange(false))
        return nullptr;
    return linphone_factory_create_core_with_config_3(factory, config, context);
}

std::mutex statusMutex;
std::vector<int> statuses;

int recordStatus(int, int status)
{
    std::lock_guard lock(statusMutex);
    statuses.push_back(status);
    return 0;
}

bool statusSeen(int status)
{
    std::lock_guard lock(statusMutex);
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// An interval no earlier test used: the engine keeps the last one across its starts.
int freshInterval()
{
    static int next = 40;
    return next++;
}

AccountSettings account(int keepAliveSeconds)
{
    AccountSettings settings;
    settings.identity = "sip:alice@127.0.0.1";
    settings.registrar = "sip:127.0.0.1:9";
    // Moved in whole: copied into the default string, GCC 12 at -O3 takes the one-character copy for
    // an overlapping one (a false -Wrestrict, GCC bug 105329) and the build stops.
    settings.realm = std::string("*");
    settings.user = "alice";
    settings.password = "secret";
    settings.expiry = 60;
    settings.keepAlive = keepAliveSeconds;
    return settings;
}

// A socket of the given kind bound to any free loopback port; its descriptor and port.
std::pair<int, int> boundSocket(int domain, int type)
{
    const int descriptor = socket(domain, type | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (domain == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    if (descriptor < 0 || bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {descriptor, -1};
    const int port = domain == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    return {descriptor, port};
}

} // namespace

class EngineRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        CoreLife::makeCore = &makeCoreOrFail;
        Engine::instance().callbacks.regState = &recordStatus;
    }

    void init()
    {
        coresMade = 0;
        failNextCore = false;
        {
            std::lock_guard lock(statusMutex);
            statuses.clear();
        }
        Engine::instance().init(0, 0);
        QCOMPARE(coresMade.load(), 1);
    }

    void cleanup() { Engine::instance().shutdown(); }

    void tellsSipSocketsFromOtherDescriptors_data()
    {
        QTest::addColumn<int>("domain");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("onSipPort"); // the UDP port given is the socket's own
        QTest::addColumn<bool>("tcp");       // the stack speaks TCP or TLS
        QTest::addColumn<bool>("sip");
        QTest::newRow("UDP on the SIP port") << int(AF_INET) << int(SOCK_DGRAM) << true << false << true;
        QTest::newRow("UDP6 on the SIP port") << int(AF_INET6) << int(SOCK_DGRAM) << true << false << true;
        QTest::newRow("UDP on another port (media)")
            << int(AF_INET) << int(SOCK_DGRAM) << false << true << false;
        QTest::newRow("TCP") << int(AF_INET) << int(SOCK_STREAM) << false << true << true;
        QTest::newRow("TCP6") << int(AF_INET6) << int(SOCK_STREAM) << false << true << true;
        QTest::newRow("TCP of a UDP account (the phone's HTTPS)")
            << int(AF_INET) << int(SOCK_STREAM) << false << false << false;
        QTest::newRow("local stream (the sound server)")
            << int(AF_UNIX) << int(SOCK_STREAM) << false << true << false;
    }

    void tellsSipSocketsFromOtherDescriptors()
    {
        QFETCH(int, domain);
        QFETCH(int, type);
        QFETCH(bool, onSipPort);
        QFETCH(bool, tcp);
        QFETCH(bool, sip);
        const auto [descriptor, port] =
            domain == AF_UNIX ? std::pair{socket(AF_UNIX, type, 0), 0} : boundSocket(domain, type);
        QVERIFY(descriptor >= 0);
        QVERIFY(port >= 0);
        QCOMPARE(SipSockets::isSipSocket(descriptor, onSipPort ? port : port + 1, tcp), sip);
        close(descriptor);
    }

    void noFileIsTakenForASipSocket()
    {
        int ends[2];
        QVERIFY(pipe(ends) == 0);
        QVERIFY(!SipSockets::isSipSocket(ends[0], 5060, true));
        // A watched socket's number taken by a pipe wakes the worker as readable: the set is
        // looked for again.
        QVERIFY(SipSockets::gone(ends[0], POLLIN));
        close(ends[0]);
        close(ends[1]);
        QVERIFY(!SipSockets::isSipSocket(ends[0], 5060, true)); // closed
        QVERIFY(SipSockets::gone(ends[0], POLLNVAL));
    }

    // A SIP message wakes the worker: the sockets stay as they are; a connection that ended does not.
    void onlyAnEndedSocketChangesTheSet()
    {
        const auto [descriptor, port] = boundSocket(AF_INET, SOCK_DGRAM);
        QVERIFY(port > 0);
        QVERIFY(!SipSockets::gone(descriptor, POLLIN));
        QVERIFY(SipSockets::gone(descriptor, POLLIN | POLLHUP));
        QVERIFY(SipSockets::gone(descriptor, POLLERR));
        close(descriptor);
    }

    void newIntervalGetsANewCoreAndKeepsIt()
    {
        const int interval = freshInterval();
        QVERIFY(Engine::instance().registerAccount(account(interval)) >= 0);
        QCOMPARE(coresMade.load(), 2);
        QVERIFY(Engine::instance().registerAccount(account(interval)) >= 0);
        QCOMPARE(coresMade.load(), 2);
    }

    void failedRestartTellsThePhoneTheServiceIsUnavailable()
    {
        const int interval = freshInterval();
        failNextCore = true;
        QCOMPARE(Engine::instance().registerAccount(account(interval)), -1);
        QCOMPARE(coresMade.load(), 2);
        // The report comes from a thread of its own, not from inside the export.
        QTRY_VERIFY_WITH_TIMEOUT(statusSeen(RegistrationStatus::Unavailable), 10000);

        // The engine is gone: a later registration hears the same, and no core is made for it.
        {
            std::lock_guard lock(statusMutex);
            statuses.clear();
        }
        QCOMPARE(Engine::instance().registerAccount(account(interval)), -1);
        QTRY_VERIFY_WITH_TIMEOUT(statusSeen(RegistrationStatus::Unavailable), 10000);
        QCOMPARE(coresMade.load(), 2);
    }
};

QTEST_GUILESS_MAIN(EngineRestartTest)
#include "tst_engine_restart.moc"

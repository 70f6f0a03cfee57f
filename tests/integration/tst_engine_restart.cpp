// The engine's restart of its SIP stack for a keep-alive interval the running stack cannot take,
// run in-process with liblinphone. Two pieces are this test's own: the running stack never takes a
// new interval (so every other interval needs a new core), and the core maker fails on demand.
#include "CoreLife.h"
#include "Engine.h"
#include "RegistrationStatus.h"
#include "SipListenerHook.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <vector>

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

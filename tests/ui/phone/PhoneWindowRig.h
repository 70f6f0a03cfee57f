#pragma once

#include "FakeEngine.h"
#include "MemorySecretStore.h"
#include "PhoneDoubles.h"
#include "SetupDoubles.h"
#include "TempDataFolder.h"
#include "app/ExitSave.h"
#include "app/FinishedCallLogger.h"
#include "contacts/ContactBook.h"
#include "engine/EngineEventQueue.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "history/CallClock.h"
#include "history/RecentCalls.h"
#include "phone/CallModel.h"
#include "phone/ModalGuard.h"
#include "provisioning/ProvisioningExchange.h"
#include "settings/Autostart.h"
#include "ui/SideWindows.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QJsonDocument>

// A balance server in memory: every query gets the same reply.
class FixedBalanceHttp : public HttpClient
{
public:
    // Returned unchanged as the reply body to every request; a test sets it to change the balance
    // text the window shows.
    QByteArray body = "12.50";

    HttpResponse perform(const HttpRequest&) override
    {
        HttpResponse response;
        response.body = body;
        return response;
    }
    // Reports every host and port as reachable.
    bool canConnect(const QByteArray&, int) override { return true; }
};

// The start-at-log-on registration in memory; none can be changed unless a test allows it.
class MemoryAutostart : public Autostart
{
public:
    bool changeable = false;
    std::optional<QByteArray> stored;

    bool canChange() override { return changeable; }
    std::optional<QByteArray> current() override { return stored; }
    // Stores the entry only while changeable. The return value tells the caller whether it was
    // kept, and a refused write leaves any earlier entry in place.
    bool write(const QByteArray& entry) override
    {
        if (changeable)
            stored = entry;
        return changeable;
    }
};

// Side windows that remember how the phone window drove them.
class RecordingSideWindows : public SideWindows
{
public:
    // Each call appends one entry in call order. Positioned calls carry the point, so
    // showRecentCallsAt(QPoint(127, 100)) adds "recent@127,100".
    QStringList calls;
    // What multipleCallsBoxOpen reports; a test sets it to act as if a side window's box were
    // open.
    bool boxOpen = false;

    void showRecentCallsAt(const QPoint& p) override
    {
        calls << QStringLiteral("recent@%1,%2").arg(p.x()).arg(p.y());
    }
    void showContactsAt(const QPoint& p) override
    {
        calls << QStringLiteral("contacts@%1,%2").arg(p.x()).arg(p.y());
    }
    void showRecentCalls() override { calls << QStringLiteral("recent"); }
    void showContacts() override { calls << QStringLiteral("contacts"); }
    void hideAll() override { calls << QStringLiteral("hide"); }
    bool multipleCallsBoxOpen() const override { return boxOpen; }
};

// The phone window's call model and services on the fake engine, in a fresh data folder, with its
// login dialog holding an accepted provisioning reply. `engineOverride` lets a test run the window on
// the real engine.
struct PhoneWindowWorld
{
    FakeEngine fakeEngine;
    // Bound in the constructor to the override or to fakeEngine. fakeEngine is declared first, so
    // it exists before this reference is taken, and setup, the services and the model all reach
    // the engine through this reference.
    EngineApi& engine;
    ScriptedProvisioningHttp provisioning;
    FixedBalanceHttp balanceHttp;
    HookedPrompter prompter;
    TempDataFolder data;
    MemorySecretStore secrets;
    ProvisioningExchange exchange{provisioning, prompter, "https://provisioning.test/"};
    EngineSetup setup{engine, prompter, exchange, data.folder()};
    RecordingLoginDialog loginDialog;
    EngineEventQueue callEvents;
    ModalGuard modalGuard;
    RegistrationFlags flags;
    RecordingSounds sounds;
    FakeConnection connection;
    FakeMicrophone microphone;
    RecordingSleeper sleeper;
    RecordingTimers timers;
    ContactBook contactBook{prompter};
    SystemCallClock clock;
    // Built from the contact book's contacts, so contactBook must stay declared above it.
    RecentCalls recentCalls{contactBook.contacts(), clock};
    // The call model logs finished calls through this logger, which writes into recentCalls.
    FinishedCallLogger finishedCalls{recentCalls};
    MemoryAutostart autostart;
    ExitFileSave exitFiles{data.folder(), contactBook, recentCalls, secrets};
    CallModel model{PhoneServices{.engine = engine,
                                  .prompter = prompter,
                                  .modalGuard = modalGuard,
                                  .sounds = sounds,
                                  .connection = connection,
                                  .microphone = microphone,
                                  .recentCalls = finishedCalls,
                                  .sleeper = sleeper}};

    explicit PhoneWindowWorld(EngineApi* engineOverride = nullptr,
                              const QJsonObject& reply = acceptingReply())
        : engine(engineOverride ? *engineOverride : fakeEngine)
    {
        fakeEngine.load();
        // Subscribes the model to callEvents in the constructor, so the model is attached before
        // any test feeds it events.
        model.attachTo(callEvents);
        loginDialog.reply = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    // With the defaults, the window gets no side windows, no relogin factory and the recording
    // timers. Passing ownTimers as true gives a null timers pointer instead.
    PhoneWindowServices services(SideWindows* sideWindows = nullptr,
                                 ReopenedLoginDialogFactory* factory = nullptr, bool ownTimers = false)
    {
        return {.engine = engine,
                .setup = setup,
                .loginDialog = loginDialog,
                .prompter = prompter,
                .modalGuard = modalGuard,
                .flags = flags,
                .sleeper = sleeper,
                .http = balanceHttp,
                .balanceSettings = {},
                .exitFiles = exitFiles,
                .dataFolder = data.folder(),
                .secrets = secrets,
                .contactBook = contactBook,
                .recentCalls = recentCalls,
                .autostart = autostart,
                .programPath = QStringLiteral("/usr/bin/quarn"),
                .sideWindows = sideWindows,
                .reloginFactory = factory,
                .timers = ownTimers ? nullptr : &timers};
    }

    // A fixed account for opening the window. User name and registered user are both "alice", and
    // password saving is on.
    static StartupAccount aliceAccount()
    {
        StartupAccount account;
        account.savePassword = 1;
        account.brandPin = QStringLiteral("1234567890");
        account.userName = QStringLiteral("alice");
        account.password = QStringLiteral("secret");
        account.registeredUser = QStringLiteral("alice");
        account.accountId = 7;
        return account;
    }
};

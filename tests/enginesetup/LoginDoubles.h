#pragma once

#include "FakeEngine.h"
#include "ScriptedPrompter.h"
#include "ScriptedTicker.h"
#include "SetupDoubles.h"
#include "TempDataFolder.h"
#include "common/Sleeper.h"
#include "engine/EngineCallbacks.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/LoginServices.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "enginesetup/PhoneWindowForLogin.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "provisioning/ProvisioningExchange.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// The provisioning server in memory, with a connectivity check that can fail.
class LoginHttp : public ScriptedProvisioningHttp
{
public:
    bool internet = true;
    int connectivityChecks = 0;
    std::function<void()> duringCheck; // what the user does while the check blocks
    bool canConnect(const QByteArray&, int) override
    {
        ++connectivityChecks;
        if (duringCheck)
            duringCheck();
        return internet;
    }
};

// The blocking waits return at once; a test makes the engine answer during a chosen one.
class ScriptedSleeper : public Sleeper
{
public:
    QList<int> waits;
    std::function<void(int index)> during;
    void sleep(int milliseconds) override
    {
        waits << milliseconds;
        if (during)
            during(int(waits.size()) - 1);
    }
};

class PhoneWindowEffectsDouble : public PhoneWindowEffects
{
public:
    QStringList messages;
    int closed = 0;
    void showMessage(const QString& text) override { messages << text; }
    void closePhoneWindow() override { ++closed; }
};

// The phone window behind a reopened dialog: records what the dialog asks of it.
class PhoneWindowForLoginDouble : public PhoneWindowForLogin
{
public:
    AccountRecord own{1, QStringLiteral("5550001111"), QStringLiteral("bob"), QStringLiteral("bob-pw")};
    QStringList calls;
    std::optional<AccountRecord> taken;
    QList<bool> internetUp;

    AccountRecord account() const override { return own; }
    void hidePhoneWindow() override { calls << QStringLiteral("hide"); }
    void showPhoneWindowAt(const QPoint&) override { calls << QStringLiteral("show"); }
    void takeLogin(const AccountRecord& account, const QString&, int) override
    {
        taken = account;
        calls << QStringLiteral("takeLogin");
    }
    void runPhoneWindowSequenceAndBalance() override { calls << QStringLiteral("sequenceAndBalance"); }
    void runPhoneWindowSequence() override { calls << QStringLiteral("sequence"); }
    void closePhoneWindow() override { calls << QStringLiteral("close"); }
    void setInternetUp(bool up) override { internetUp << up; }
};

// What a login dialog works with: a fake engine, an in-memory provisioning server that accepts with
// `status`, immediate blocking waits and a registration wait ticked by hand.
struct LoginServicesRig
{
    FakeEngine engine;
    ScriptedPrompter prompter;
    LoginHttp http;
    TempDataFolder data;
    ProvisioningExchange exchange{http, prompter, QByteArrayLiteral("https://provisioning.invalid/")};
    EngineSetup setup{engine, prompter, exchange, data.folder()};
    ScriptedSleeper sleeper;
    ScriptedTicker ticker;
    RegistrationFlags flags;
    PhoneWindowEffectsDouble effects;
    RegistrationStateHandler handler{flags, effects};
    EngineCallbacks::RegistrationAttachment route{handler};
    LoginServices services{setup,  engine,  prompter, http,    QByteArrayLiteral("https://connect.invalid/"),
                           100,    sleeper, flags,    handler, nullptr,
                           &ticker};

    explicit LoginServicesRig(const QString& status)
    {
        engine.load();
        QJsonObject reply = acceptingReply();
        reply.insert(QStringLiteral("status"), status);
        http.answer(reply);
    }
};

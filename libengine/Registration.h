#pragma once

#include "AccountSettings.h"
#include "EngineCallbackTable.h"

#include <chrono>
#include <map>
#include <optional>

#include <linphone/core.h>

// The account the engine registers: its addresses, its liblinphone account, the status the phone
// hears for each registration event, and the network's state (the default route).
class Registration
{
public:
    explicit Registration(EngineCallbackTable& callbacks) : m_callbacks(callbacks) {}

    // Checks the addresses; false (after telling the phone 400) when they are not SIP addresses.
    bool validAddresses(const AccountSettings& settings) const;
    // Replaces the account in use by a new one and starts its registration; its identifier.
    int add(LinphoneCore* core, const AccountSettings& settings);
    // Makes an account the one calls go out from, when it exists.
    // Makes the account the one calls go out on; false when the engine has no such account.
    bool use(LinphoneCore* core, int accountId) const;

    void onStateChanged(LinphoneAccount* account, LinphoneRegistrationState state);
    // Gives up waiting for a TLS proxy that took the connection but never finished its handshake
    // (a port that speaks no TLS reads the handshake as a SIP message that never ends): liblinphone
    // would wait for the connection's end, for minutes. The phone hears 408 once.
    void turn(std::chrono::steady_clock::time_point now);
    // True while a registration is on its way (the worker turns fast meanwhile).
    bool registering() const;
    // Every account is un-registered or failed (at shutdown).
    bool settled() const;
    // Lets go of the accounts (after the core stopped).
    void release();

    // The network as the engine sees it: the default route. Tells liblinphone and, when a
    // registration is lost with it, the phone.
    void setNetworkUp(LinphoneCore* core, bool up);
    // The network as found when the core starts: liblinphone is told, the phone is not.
    void startNetwork(LinphoneCore* core, bool up);
    bool networkUp() const { return m_networkUp; }

private:
    void report(int status) const;

    EngineCallbackTable& m_callbacks;
    std::map<int, LinphoneAccount*> m_accounts;
    int m_nextAccountId = 1;
    std::optional<std::chrono::steady_clock::time_point> m_tlsAnswerDue;
    bool m_networkUp = true;
};

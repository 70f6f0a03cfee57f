#pragma once

#include "CallTable.h"
#include "EngineCallbackTable.h"

#include <chrono>
#include <map>
#include <string>

#include <belle-sip/belle-sip.h>
#include <linphone/core.h>

// A far end's transfer requests (REFER), held for the phone's answer. liblinphone never sees them:
// it would accept each one and call its target by itself, at the subscriber's cost. The request
// stays unanswered (the far end retransmits, the server transaction absorbs it) until the phone
// accepts it, refuses it, the call ends or the far end would give up. Only an accepted request
// places a call: the transfer leg, placed as liblinphone would (the call held, the leg tied to it
// so that liblinphone reports the leg's progress to the far end in NOTIFYs).
// Worker thread only.
class TransferRequests
{
public:
    // The far end would give up on its REFER after 32 s (timer F): it gets its answer before.
    static constexpr auto LongestHold = std::chrono::seconds(25);

    TransferRequests(CallTable& calls, EngineCallbackTable& callbacks)
        : m_calls(calls), m_callbacks(callbacks)
    {
    }

    // A REFER within a dialog, as the SIP stack received it.
    void received(belle_sip_provider_t* provider, belle_sip_request_t* refer);
    // The phone's answer for the request held for `callId`; nothing when none is held.
    void answer(LinphoneCore* core, int callId, bool accept);
    // Refuses what waited too long or whose call ended.
    void turn();
    bool empty() const { return m_held.empty(); }
    // Lets go of every request (the core stops).
    void release();

private:
    struct Held
    {
        belle_sip_server_transaction_t* transaction = nullptr;
        belle_sip_request_t* request = nullptr;
        std::string target;
        std::chrono::steady_clock::time_point deadline;
    };

    static void respond(belle_sip_server_transaction_t* transaction, belle_sip_request_t* request,
                        int status);
    void finish(std::map<int, Held>::iterator held, int status);
    void placeLeg(LinphoneCore* core, LinphoneCall* transferred, const std::string& target);

    CallTable& m_calls;
    EngineCallbackTable& m_callbacks;
    std::map<int, Held> m_held; // by call identifier
};

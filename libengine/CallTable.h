#pragma once

#include "CallStateRule.h"
#include "EngineCallbackTable.h"

#include <map>

#include <linphone/core.h>

// The calls the phone knows, by identifier: positive, unique for the life of the process. The table
// holds a reference to each liblinphone call until liblinphone releases it, and tells the phone of
// each call's states by the rule of CallStateRule. It remembers which call each transfer leg was
// placed for, and empties liblinphone's own call log once no call is left.
class CallTable
{
public:
    struct Entry
    {
        LinphoneCall* call = nullptr;
        CallStateRule states;
    };

    explicit CallTable(EngineCallbackTable& callbacks) : m_callbacks(callbacks) {}

    LinphoneCall* find(int callId) const;
    // The identifier of a call, given a new one (and a reference taken) the first time.
    int idOf(LinphoneCall* call);

    void onStateChanged(LinphoneCall* call, LinphoneCallState state);
    // The call whose far end's REFER made `legId` its transfer leg; 0 when none. Kept a while after
    // both ended: the phone asks when it learns of the leg, which may be after the leg failed.
    int transferredCallOf(int legId) const;
    // The engine placed `legId` for the far end's REFER on `transferredId`.
    void noteTransferLeg(int legId, int transferredId);
    // The call whose SIP dialog has this Call-ID; 0 when none.
    int idOfSipCall(const char* sipCallId) const;
    void onDtmf(LinphoneCall* call, int digit);
    // liblinphone refused an incoming call before it became a call (every line busy): the phone
    // hears of it as an offered call that ended at once, a missed call.
    void onRefusedBeforeOffer(const LinphoneCallLog* log);

    bool empty() const { return m_entries.empty(); }
    // True while some call is being set up, re-negotiated or ended (signalling under way).
    bool signalling() const;
    // A digit sent now would reach the far end (not before the media, nor during a re-INVITE).
    static bool mediaRuns(LinphoneCall* call);
    std::map<int, Entry>& entries() { return m_entries; }
    // Lets go of every call (after the core stopped).
    void release();

private:
    void report(int callId, Entry& entry, int state);

    EngineCallbackTable& m_callbacks;
    std::map<int, Entry> m_entries;
    std::map<int, int> m_transferLegs; // leg -> transferred call, the most recent ones
    // Kept across starts: identifiers are unique for the life of the process.
    int m_nextCallId = 1;
};

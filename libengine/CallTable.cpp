/*
 * Turns liblinphone's call events into the phone's callbacks, keyed by identifiers that idOf hands
 * out on first sight along with a call reference. State changes pass through each entry's
 * CallStateRule in report, so only rising states reach the phone. Entries and references go at
 * Released, or when a call is refused before it was offered.
 */
#include "CallTable.h"

#include "CallEndReason.h"

#include <cstring>

namespace {

// Past this many, the leg with the smallest identifier is dropped; since identifiers only rise,
// that is the earliest leg noted.
constexpr std::size_t RememberedTransferLegs = 16;

} // namespace

LinphoneCall* CallTable::find(int callId) const
{
    auto found = m_entries.find(callId);
    return found == m_entries.end() ? nullptr : found->second.call;
}

int CallTable::idOf(LinphoneCall* call)
{
    for (auto& [id, entry] : m_entries) {
        if (entry.call == call)
            return id;
    }
    // Any unknown pointer registers a call, so a call first seen through a DTMF event gets an
    // identifier and a reference too.
    const int id = m_nextCallId++;
    m_entries[id].call = linphone_call_ref(call);
    return id;
}

void CallTable::report(int callId, Entry& entry, int state)
{
    if (!entry.states.advance(state))
        return;
    m_callbacks.state(callId, state);
}

void CallTable::onStateChanged(LinphoneCall* call, LinphoneCallState state)
{
    const int id = idOf(call);
    Entry& entry = m_entries[id];
    switch (state) {
    case LinphoneCallStateIncomingReceived:
        // The phone's incoming-call handler treats the call as offered (state 2) itself; reporting 2
        // through the state callback too would offer it twice.
        entry.states.markTold(QUARN_CALL_INCOMING);
        {
            const char* name = linphone_address_get_display_name(linphone_call_get_remote_address(call));
            if (name && *name)
                m_callbacks.named(id, name);
            char* uri = linphone_address_as_string_uri_only(linphone_call_get_remote_address(call));
            m_callbacks.incoming(id, uri ? uri : "");
            bctbx_free(uri);
        }
        return;
    case LinphoneCallStatePaused:
        m_callbacks.held(id);
        return;
    default:
        break;
    }
    if (const int phoneState = CallStateRule::phoneState(state)) {
        // The reason precedes the ended state and is sent once: End and Released both map to
        // ended, but by Released highestTold already equals ended.
        if (phoneState == QUARN_CALL_ENDED && entry.states.highestTold() < QUARN_CALL_ENDED)
            if (const int reason = callEndReason(call, state))
                m_callbacks.ended(id, reason);
        report(id, entry, phoneState);
    }
    // The entry is erased only after report has told ended, so the phone hears the end before the
    // identifier disappears.
    if (state == LinphoneCallStateReleased) {
        LinphoneCore* core = linphone_call_get_core(call);
        linphone_call_unref(entry.call);
        m_entries.erase(id);
        // The phone keeps its own call log; liblinphone's would grow with every call for nothing.
        if (m_entries.empty())
            linphone_core_clear_call_logs(core);
    }
}

int CallTable::transferredCallOf(int legId) const
{
    const auto found = m_transferLegs.find(legId);
    return found == m_transferLegs.end() ? 0 : found->second;
}

void CallTable::noteTransferLeg(int legId, int transferredId)
{
    // Overwriting keeps one transferred call per leg, so a leg noted again does not count twice
    // toward the limit.
    m_transferLegs[legId] = transferredId;
    if (m_transferLegs.size() > RememberedTransferLegs)
        m_transferLegs.erase(m_transferLegs.begin());
}

int CallTable::idOfSipCall(const char* sipCallId) const
{
    for (const auto& [id, entry] : m_entries) {
        const char* known = linphone_call_log_get_call_id(linphone_call_get_call_log(entry.call));
        // A null sipCallId matches no call and yields 0.
        if (sipCallId && known && std::strcmp(known, sipCallId) == 0)
            return id;
    }
    return 0;
}

void CallTable::onDtmf(LinphoneCall* call, int digit)
{
    m_callbacks.digit(idOf(call), digit);
}

void CallTable::onRefusedBeforeOffer(const LinphoneCallLog* log)
{
    // A call the phone already knows that fails this early gets no further state from liblinphone.
    const char* callId = linphone_call_log_get_call_id(log);
    // With no Call-ID the loop does not run, and a new missed call is reported.
    for (auto it = m_entries.begin(); callId && it != m_entries.end(); ++it) {
        const char* known = linphone_call_log_get_call_id(linphone_call_get_call_log(it->second.call));
        if (known && std::strcmp(known, callId) == 0) {
            report(it->first, it->second, QUARN_CALL_ENDED);
            // The reference is dropped here because no Released will reach onStateChanged to do
            // it.
            linphone_call_unref(it->second.call);
            m_entries.erase(it);
            return;
        }
    }
    // The unknown call gets an identifier but no entry and no reference: the phone sees it
    // offered, then ended.
    const int id = m_nextCallId++;
    char* uri = linphone_address_as_string_uri_only(linphone_call_log_get_from_address(log));
    m_callbacks.incoming(id, uri ? uri : "");
    bctbx_free(uri);
    m_callbacks.state(id, QUARN_CALL_ENDED);
}

bool CallTable::signalling() const
{
    // Any call in another state counts as signalling; an empty table is not signalling.
    for (const auto& [id, entry] : m_entries) {
        switch (linphone_call_get_state(entry.call)) {
        case LinphoneCallStateStreamsRunning:
        case LinphoneCallStatePaused:
        case LinphoneCallStatePausedByRemote:
        case LinphoneCallStateIncomingReceived: // waits for the user, not for the network
            break;
        default:
            return true;
        }
    }
    return false;
}

bool CallTable::mediaRuns(LinphoneCall* call)
{
    // A call this side holds still sends its media (to a held far end); one the far end holds does not.
    const LinphoneCallState state = linphone_call_get_state(call);
    return state == LinphoneCallStateStreamsRunning || state == LinphoneCallStatePaused;
}

void CallTable::release()
{
    for (auto& [id, entry] : m_entries)
        linphone_call_unref(entry.call);
    m_entries.clear();
}

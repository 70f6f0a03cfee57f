#include "TransferRequests.h"

#include "ReferGuard.h"

// liblinphone exports this without declaring it: it ties a new call to the call whose far end asked
// for it, which makes liblinphone tell that far end of the new call's progress (NOTIFY).
extern "C" void linphone_call_params_set_referer(LinphoneCallParams* params, LinphoneCall* referer);

namespace {

// A transfer needs an answered call; liblinphone refuses one that is still being set up.
bool answered(LinphoneCall* call)
{
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStateConnected:
    case LinphoneCallStateStreamsRunning:
    case LinphoneCallStatePaused:
    case LinphoneCallStatePausedByRemote:
    case LinphoneCallStateUpdatedByRemote:
    case LinphoneCallStatePausing:
    case LinphoneCallStateResuming:
    case LinphoneCallStateUpdating:
        return true;
    default:
        return false;
    }
}

const char* sipCallId(belle_sip_request_t* request)
{
    auto* header =
        belle_sip_message_get_header_by_type(BELLE_SIP_MESSAGE(request), belle_sip_header_call_id_t);
    return header ? belle_sip_header_call_id_get_call_id(header) : nullptr;
}

} // namespace

void TransferRequests::respond(belle_sip_server_transaction_t* transaction, belle_sip_request_t* request,
                               int status)
{
    belle_sip_server_transaction_send_response(transaction,
                                               belle_sip_response_create_from_request(request, status));
}

void TransferRequests::received(belle_sip_provider_t* provider, belle_sip_request_t* refer)
{
    belle_sip_server_transaction_t* transaction =
        belle_sip_provider_create_server_transaction(provider, refer);
    if (const int refused = ReferGuard::refusal(refer)) {
        respond(transaction, refer, refused);
        return;
    }
    const int callId = m_calls.idOfSipCall(sipCallId(refer));
    LinphoneCall* call = m_calls.find(callId);
    if (!call) {
        respond(transaction, refer, 481); // a dialog liblinphone keeps, but no call of ours
        return;
    }
    if (!answered(call)) {
        respond(transaction, refer, 603);
        return;
    }
    if (m_held.count(callId)) {
        respond(transaction, refer, 491); // the first request still waits for the user
        return;
    }
    const std::string target = ReferGuard::target(refer);
    Held held{BELLE_SIP_SERVER_TRANSACTION(belle_sip_object_ref(transaction)),
              BELLE_SIP_REQUEST(belle_sip_object_ref(refer)), target,
              std::chrono::steady_clock::now() + LongestHold};
    m_held[callId] = held;
    // The phone answers later, through answer(); one that takes no requests has them all refused.
    if (!m_callbacks.transferRequested(callId, target.c_str())) {
        if (auto it = m_held.find(callId); it != m_held.end())
            finish(it, 603);
    }
}

void TransferRequests::finish(std::map<int, Held>::iterator held, int status)
{
    respond(held->second.transaction, held->second.request, status);
    belle_sip_object_unref(held->second.transaction);
    belle_sip_object_unref(held->second.request);
    m_held.erase(held);
}

void TransferRequests::answer(LinphoneCore* core, int callId, bool accept)
{
    const auto held = m_held.find(callId);
    if (held == m_held.end())
        return;
    LinphoneCall* call = m_calls.find(callId);
    if (!call || !answered(call)) {
        finish(held, 481);
        return;
    }
    if (!accept) {
        finish(held, 603);
        return;
    }
    const std::string target = held->second.target;
    LinphoneAddress* address = linphone_core_interpret_url(core, target.c_str());
    if (!address) {
        finish(held, 400);
        return;
    }
    linphone_address_unref(address);
    // Accepted first: liblinphone's NOTIFYs of the leg's progress must follow the 202.
    finish(held, 202);
    placeLeg(core, call, target);
}

void TransferRequests::placeLeg(LinphoneCore* core, LinphoneCall* transferred, const std::string& target)
{
    // The transferred call waits on hold while the leg is set up, as in every transfer.
    if (linphone_call_get_state(transferred) == LinphoneCallStateStreamsRunning)
        linphone_call_pause(transferred);
    LinphoneAddress* address = linphone_core_interpret_url(core, target.c_str());
    if (!address)
        return;
    LinphoneCallParams* params = linphone_core_create_call_params(core, nullptr);
    linphone_call_params_enable_video(params, FALSE);
    linphone_call_params_set_referer(params, transferred);
    // With every line in use the leg still gets one: the transferred call ends once the leg is up.
    const int maxCalls = linphone_core_get_max_calls(core);
    linphone_core_set_max_calls(core, maxCalls + 1);
    LinphoneCall* leg = linphone_core_invite_address_with_params(core, address, params);
    linphone_core_set_max_calls(core, maxCalls);
    linphone_call_params_unref(params);
    linphone_address_unref(address);
    if (leg)
        m_calls.noteTransferLeg(m_calls.idOf(leg), m_calls.idOf(transferred));
}

void TransferRequests::turn()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_held.begin(); it != m_held.end();) {
        const auto next = std::next(it);
        LinphoneCall* call = m_calls.find(it->first);
        if (!call || !answered(call))
            finish(it, 481);
        else if (now >= it->second.deadline)
            finish(it, 603);
        it = next;
    }
}

void TransferRequests::release()
{
    for (auto& [callId, held] : m_held) {
        belle_sip_object_unref(held.transaction);
        belle_sip_object_unref(held.request);
    }
    m_held.clear();
}

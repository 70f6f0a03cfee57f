#include "CallActions.h"

#include <linphone/factory.h>

#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// How long a hold, retrieve, transfer or hang-up waits for a re-INVITE under way before it is tried
// regardless, and how long a conference waits for its calls' re-INVITEs.
constexpr auto ActionSettleTime = 5s;
constexpr auto HangUpSettleTime = 1s;
constexpr auto ConferenceSettleTime = 5s;

// The far end as liblinphone's conference tells participants apart: scheme, user and host, without
// port or parameters.
std::string partyOf(LinphoneCall* call)
{
    const LinphoneAddress* address = linphone_call_get_remote_address(call);
    const auto text = [](const char* part) { return std::string(part ? part : ""); };
    return text(linphone_address_get_scheme(address)) + ':' + text(linphone_address_get_username(address)) +
           '@' + text(linphone_address_get_domain(address));
}

} // namespace

bool CallActions::settling(LinphoneCall* call)
{
    // liblinphone refuses a hold, a retrieve or a transfer meanwhile, and hanging up can crash it
    // when the call is joining a conference.
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStatePausing:
    case LinphoneCallStateResuming:
    case LinphoneCallStateUpdating:
    case LinphoneCallStateUpdatedByRemote:
    case LinphoneCallStateEarlyUpdating:
    case LinphoneCallStateEarlyUpdatedByRemote:
        return true;
    default:
        return false;
    }
}

int CallActions::call(LinphoneCore* core, const std::string& uri)
{
    LinphoneAddress* address = linphone_core_interpret_url(core, uri.c_str());
    if (!address)
        return -1;
    LinphoneCallParams* params = linphone_core_create_call_params(core, nullptr);
    linphone_call_params_enable_video(params, FALSE);
    LinphoneCall* call = linphone_core_invite_address_with_params(core, address, params);
    linphone_call_params_unref(params);
    linphone_address_unref(address);
    return call ? m_calls.idOf(call) : -1;
}

void CallActions::answer(LinphoneCore* core, int callId, int code)
{
    LinphoneCall* call = m_calls.find(callId);
    if (!call)
        return;
    if (code >= 200 && code < 300) {
        LinphoneCallParams* params = linphone_core_create_call_params(core, call);
        linphone_call_params_enable_video(params, FALSE);
        linphone_call_accept_with_params(call, params);
        linphone_call_params_unref(params);
        return;
    }
    // Anything but a final refusal declines the call: it must not stay offered.
    const int status = code >= 300 && code <= 699 ? code : 603;
    LinphoneErrorInfo* info = linphone_factory_create_error_info(linphone_factory_get());
    linphone_error_info_set(info, "SIP", linphone_error_code_to_reason(status), status, nullptr, nullptr);
    linphone_call_decline_with_error_info(call, info);
    linphone_error_info_unref(info);
}

void CallActions::hold(int callId)
{
    act(callId, [](LinphoneCall* call) {
        const LinphoneCallState state = linphone_call_get_state(call);
        if (state != LinphoneCallStatePaused && state != LinphoneCallStatePausedByRemote)
            linphone_call_pause(call);
    });
}

void CallActions::retrieve(int callId)
{
    act(callId, [](LinphoneCall* call) {
        if (linphone_call_get_state(call) == LinphoneCallStatePaused)
            linphone_call_resume(call);
    });
}

void CallActions::transfer(LinphoneCore* core, int callId, const std::string& destination)
{
    act(callId, [core, destination](LinphoneCall* call) {
        // Only an answered call can be transferred; liblinphone would send the REFER into the
        // early dialog of a ringing one and then fail to cancel it.
        switch (linphone_call_get_state(call)) {
        case LinphoneCallStateConnected:
        case LinphoneCallStateStreamsRunning:
        case LinphoneCallStatePaused:
        case LinphoneCallStatePausedByRemote:
            break;
        default:
            return;
        }
        if (LinphoneAddress* address = linphone_core_interpret_url(core, destination.c_str())) {
            linphone_call_transfer_to(call, address);
            linphone_address_unref(address);
        }
    });
}

void CallActions::act(int callId, std::function<void(LinphoneCall*)> action)
{
    queue(callId, std::move(action), ActionSettleTime);
}

void CallActions::hangUp(int callId)
{
    LinphoneCall* call = m_calls.find(callId);
    if (!call)
        return;
    queue(
        callId, [](LinphoneCall* call) { linphone_call_terminate(call); },
        linphone_call_get_conference(call) ? ActionSettleTime : HangUpSettleTime);
}

void CallActions::queue(int callId, std::function<void(LinphoneCall*)> action,
                        std::chrono::steady_clock::duration patience)
{
    if (!m_calls.find(callId))
        return;
    m_actions.add(
        callId,
        [this, callId, action = std::move(action)] {
            if (LinphoneCall* call = m_calls.find(callId))
                action(call);
        },
        std::chrono::steady_clock::now() + patience);
    runActions();
}

void CallActions::runActions()
{
    m_actions.runReady(std::chrono::steady_clock::now(), [this](int callId) {
        LinphoneCall* call = m_calls.find(callId);
        if (!call)
            return ActionQueue::CallCondition::Gone;
        return settling(call) ? ActionQueue::CallCondition::Settling : ActionQueue::CallCondition::Ready;
    });
}

void CallActions::askConference(int callId)
{
    if (!m_calls.find(callId))
        return;
    m_conferencePending = true;
    m_conferenceDeadline = std::chrono::steady_clock::now() + ConferenceSettleTime;
}

void CallActions::dialDtmf(int callId, const std::string& digits)
{
    m_digits.add(callId, digits);
}

int CallActions::encryption(int callId)
{
    LinphoneCall* call = m_calls.find(callId);
    if (!call)
        return -1;
    const LinphoneCallParams* params = linphone_call_get_current_params(call);
    return params && linphone_call_params_get_media_encryption(params) != LinphoneMediaEncryptionNone ? 1 : 0;
}

void CallActions::turn(LinphoneCore* core)
{
    runActions();
    m_digits.turn();
    joinConference(core);
}

bool CallActions::waiting() const
{
    return !m_actions.empty() || m_conferencePending || m_digits.waiting();
}

void CallActions::clear()
{
    m_actions.clear();
    m_digits.clear();
    m_conferencePending = false;
}

void CallActions::joinConference(LinphoneCore* core)
{
    if (!m_conferencePending)
        return;
    // The phone retrieves the held calls just before it asks for the conference; a call whose
    // re-INVITE is still under way cannot be re-invited into the conference yet, so wait for it.
    //
    // liblinphone's conference knows a participant by its address without the port: a second call
    // with the same far end (the same number called twice, the same caller twice) is refused as a
    // participant yet its audio is joined to the mixer, which is freed with the conference while
    // that call still uses it; ending the call then crashes. Such a call stays out of the conference.
    std::set<std::string> parties;
    int joined = 0;
    for (auto& [id, entry] : m_calls.entries()) {
        if (linphone_call_get_conference(entry.call)) {
            parties.insert(partyOf(entry.call));
            ++joined;
        }
    }
    std::vector<LinphoneCall*> ready;
    bool waitingForCall = false;
    for (auto& [id, entry] : m_calls.entries()) {
        switch (linphone_call_get_state(entry.call)) {
        case LinphoneCallStateStreamsRunning:
        case LinphoneCallStatePaused:
        case LinphoneCallStatePausedByRemote:
            if (!linphone_call_get_conference(entry.call) && parties.insert(partyOf(entry.call)).second)
                ready.push_back(entry.call);
            break;
        default:
            if (settling(entry.call))
                waitingForCall = true;
            break; // calls being set up or ending stay out
        }
    }
    waitingForCall = waitingForCall || !m_actions.empty(); // a retrieve not yet made, for example
    if (waitingForCall && std::chrono::steady_clock::now() < m_conferenceDeadline)
        return;
    m_conferencePending = false;
    // A conference of one call is no conference.
    if (joined + static_cast<int>(ready.size()) < 2)
        return;
    for (LinphoneCall* call : ready)
        linphone_core_add_to_conference(core, call);
}

/*
 * Rewrites each 3xx answer to an INVITE into a 480 before liblinphone reads it. Only then does it
 * look the call up in the CallTable. For a call still in an outgoing setup state, it passes the
 * first Contact's sip: address to the phone. Since the rewrite comes first, an unknown call or one
 * past setup is refused too, but nobody hears of it.
 */
#include "Redirects.h"

#include "SipUriText.h"

#include <cstring>
#include <string>

namespace {

// True only for the four outgoing states before an answer; any other state makes screen() skip the
// report.
bool beingSetUp(LinphoneCall* call)
{
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStateOutgoingInit:
    case LinphoneCallStateOutgoingProgress:
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        return true;
    default:
        return false;
    }
}

// The first Contact's sip: address as text; empty when there is none worth telling.
std::string contactTarget(belle_sip_response_t* response)
{
    auto* contact =
        belle_sip_message_get_header_by_type(BELLE_SIP_MESSAGE(response), belle_sip_header_contact_t);
    return SipUriText::of(contact ? belle_sip_header_address_get_uri(BELLE_SIP_HEADER_ADDRESS(contact))
                                  : nullptr);
}

} // namespace

void Redirects::screen(belle_sip_response_t* response, CallTable& calls, const EngineCallbackTable& callbacks)
{
    const int status = belle_sip_response_get_status_code(response);
    if (status < 300 || status > 399)
        return;
    auto* cseq = belle_sip_message_get_header_by_type(BELLE_SIP_MESSAGE(response), belle_sip_header_cseq_t);
    if (!cseq || std::strcmp(belle_sip_header_cseq_get_method(cseq), "INVITE") != 0)
        return;
    // Whatever the call, liblinphone must not follow it: every 3xx to an INVITE becomes a refusal.
    belle_sip_response_set_status_code(response, 480);
    belle_sip_response_set_reason_phrase(response, "Redirection Not Followed");
    auto* callIdHeader =
        belle_sip_message_get_header_by_type(BELLE_SIP_MESSAGE(response), belle_sip_header_call_id_t);
    // Without a Call-ID header the lookup uses 0.
    const int callId =
        callIdHeader ? calls.idOfSipCall(belle_sip_header_call_id_get_call_id(callIdHeader)) : 0;
    LinphoneCall* call = calls.find(callId);
    if (!call || !beingSetUp(call))
        return;
    // No Contact, or no text from SipUriText, means no callback; the 480 stands either way.
    const std::string target = contactTarget(response);
    if (!target.empty())
        callbacks.redirected(callId, target.c_str());
}

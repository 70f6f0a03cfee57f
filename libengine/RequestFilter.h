#pragma once

#include "SipUriText.h"

#include <belle-sip/belle-sip.h>

// The first gate for every SIP request that reaches the phone, judged before liblinphone builds
// anything from it. liblinphone 5.1 ends the process on some requests anyone can send: an
// out-of-dialog MESSAGE, an INVITE whose From carries a display name of about a kilobyte. What the
// phone has no use for, what does not parse, and what does not come from the service is answered
// here (SipListenerHook sends the answer) and never reaches liblinphone.
namespace RequestFilter {

// Far longer than any real caller's name or number; beyond them a request is refused.
constexpr std::size_t LongestDisplayName = 256;
constexpr std::size_t LongestUser = 256;
constexpr std::size_t LongestAddress = SipUriText::Longest;

// What a 405 names as the methods the phone takes outside a call.
constexpr const char* AllowedMethods = "INVITE, ACK, CANCEL, BYE, OPTIONS";

// The status that answers `request` here, or 0 to hand it to liblinphone. `inDialog`: the request
// belongs to a dialog the engine has; `fromService`: it came from the registrar's or the proxy's
// address.
// - 403: a request outside a dialog from any other host;
// - 400: From or To missing or not an address, a Contact that is not one, a display name, user
//   part or address over the bounds above, a body shorter or longer than its Content-Length;
// - 488: an INVITE whose SDP body does not parse;
// - 405: MESSAGE, SUBSCRIBE and PUBLISH anywhere, and INFO, NOTIFY and REFER outside a call;
// - 481: BYE, UPDATE and PRACK outside a call;
// - 501: a method this phone does not know.
// INVITE, ACK, CANCEL and OPTIONS (answered 200 by liblinphone) outside a dialog, and the requests
// of a call within it, are handed on.
int refusal(belle_sip_request_t* request, bool inDialog, bool fromService);

} // namespace RequestFilter

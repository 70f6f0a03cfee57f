#pragma once

#include <belle-sip/belle-sip.h>

// A far end's REFER, judged before liblinphone sees it. liblinphone accepts every REFER within a
// call (202), holds the call and places the Refer-To call itself, using the result unchecked: a
// target it cannot call crashes it. SipListenerHook answers a REFER this refuses before liblinphone
// sees it.
namespace ReferGuard {

// The status that refuses a REFER, or 0 when its target can be called: 400 when there is no SIP
// address to call (none, not an address, absurdly long), 403 for another scheme than sip: (the
// engine places SIP calls only), 488 for a target that needs a transport this engine does not run
// (sips:, TLS or any other but UDP and TCP, an IPv6 address).
int refusal(belle_sip_request_t* refer);

} // namespace ReferGuard

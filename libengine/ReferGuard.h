#pragma once

#include <string>

#include <belle-sip/belle-sip.h>

// A far end's REFER, judged before anything is done with it. liblinphone would accept every REFER
// within a call (202), hold the call and place the Refer-To call itself, using the result unchecked:
// a target it cannot call crashes it. A REFER this refuses is answered at once; the others are
// held for the phone's answer (TransferRequests).
namespace ReferGuard {

// The status that refuses a REFER, or 0 when its target can be called: 400 when there is no SIP
// address to call (none, not an address, absurdly long), 403 for another scheme than sip: (the
// engine places SIP calls only), 488 for a target that needs a transport this engine does not run
// (sips:, TLS or any other but UDP and TCP, an IPv6 address).
int refusal(belle_sip_request_t* refer);

// The Refer-To address of a REFER that refusal() lets through, as text.
std::string target(belle_sip_request_t* refer);

} // namespace ReferGuard

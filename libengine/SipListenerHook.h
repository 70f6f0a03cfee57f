#pragma once

#include <belle-sip/belle-sip.h>

#include <string>
#include <vector>

// liblinphone's SIP listener, seen as liblinphone installs it. liblinphone shows neither its SIP
// provider nor a way to look at a request before it acts on it. This library provides belle-sip's
// two functions that make and install that listener (belle_sip_listener_create_from_callbacks,
// belle_sip_provider_add_sip_listener): a library loaded with dlopen comes first in the symbol
// lookup of its own dependencies, so liblinphone's calls reach these, which hand them on to
// belle-sip. The listener's request handler is wrapped: a request RequestFilter refuses is answered
// here and never reaches liblinphone, and neither does a far end's REFER (the engine refuses it or
// holds it for the phone, see TransferRequests). Its response handler too: a redirect reaches
// liblinphone as a refusal (see Redirects). The provider is kept for what liblinphone only sets
// when its SIP stack starts.
//
// belle-sip's own calls are looked up the same way: the two functions that read messages from a
// socket (belle_sip_channel_parse_stream, belle_sip_message_parse_raw) are wrapped too, so that
// every message read carries the address it came from. belle-sip keeps that address only in the
// Via header, which the sender writes.
namespace SipListenerHook {

// Sets the keep-alive interval of the running SIP stack's UDP listening points at once (liblinphone
// reads its own only when the stack starts). False when no provider was seen.
bool setUdpKeepAlive(int ms);

// The registered account's service hosts (registrar, proxy): requests outside a dialog from any
// other address are refused. Resolved now, through the running SIP stack.
void trustServiceHosts(std::vector<std::string> hosts);
// The same hosts resolved again (at each registration, when the network comes back).
void resolveServiceHostsAgain();

} // namespace SipListenerHook

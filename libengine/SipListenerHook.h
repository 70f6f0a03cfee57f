#pragma once

#include <belle-sip/belle-sip.h>

// liblinphone's SIP listener, seen as liblinphone installs it. liblinphone shows neither its SIP
// provider nor a way to look at a request before it acts on it. This library provides belle-sip's
// two functions that make and install that listener (belle_sip_listener_create_from_callbacks,
// belle_sip_provider_add_sip_listener): a library loaded with dlopen comes first in the symbol
// lookup of its own dependencies, so liblinphone's calls reach these, which hand them on to
// belle-sip. The listener's request handler is wrapped: a far end's REFER never reaches liblinphone
// (the engine refuses it or holds it for the phone, see TransferRequests), and its response handler
// too: a redirect reaches liblinphone as a refusal (see Redirects). The provider is kept for what
// liblinphone only sets when its SIP stack starts.
namespace SipListenerHook {

// Sets the keep-alive interval of the running SIP stack's UDP listening points at once (liblinphone
// reads its own only when the stack starts). False when no provider was seen.
bool setUdpKeepAlive(int ms);

} // namespace SipListenerHook

#pragma once

#include <vector>

#include <linphone/core.h>

// The descriptors of this process's SIP sockets: the UDP socket on the SIP port and, when the stack
// speaks TCP or TLS (the account's transport), every TCP socket (the SIP port's listener and the
// connections belle-sip made). liblinphone shows none of them, so
// they are found among the process's open descriptors (/proc/self/fd), each asked what it is. The
// worker sleeps on them, so that a SIP message is handled the moment it arrives. Looked for once per
// change (a registration or call event, one of them gone), never on a timer.
namespace SipSockets {

// Empty when none could be found (no procfs): the worker then turns at its own pace.
std::vector<int> find(LinphoneCore* core);

// Whether the open descriptor is one of them: a UDP socket bound to `udpPort` (when above 0) or,
// with `tcp`, any TCP socket, of IPv4 or IPv6 (liblinphone's sockets may be IPv6 ones that also
// take IPv4).
bool isSipSocket(int descriptor, int udpPort, bool tcp);

// Whether a descriptor that woke the worker with poll's `revents` is no longer a socket it should
// sleep on: closed (its number perhaps taken by a file that is always readable), hung up or failed.
bool gone(int descriptor, short revents);

} // namespace SipSockets

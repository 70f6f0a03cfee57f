#pragma once

#include <vector>

#include <linphone/core.h>

// The descriptors of this process's SIP sockets: the UDP socket on the SIP port, or, when the stack
// listens on TCP, every TCP socket (the SIP port's listener and the connections belle-sip made). liblinphone shows none of them, so
// they are found through procfs: the kernel's socket tables give the inodes, /proc/self/fd the
// descriptors. The worker sleeps on them, so that a SIP message is handled the moment it arrives.
namespace SipSockets {

// Empty when none could be found (no procfs): the worker then turns at its own pace.
std::vector<int> find(LinphoneCore* core);

} // namespace SipSockets

#pragma once

#include "AccountSettings.h"

#include <linphone/core.h>

// The transport the SIP stack listens on: the account's own, and no other. A request sent over any
// other transport finds no socket.
namespace ListeningTransport {

// Tls: the stack connects to the account's proxy over TLS as a client and listens on no port.
enum class Kind
{
    Udp,
    Tcp,
    Tls
};

// The one choice: which transport an account's registration listens on.
Kind forAccount(const AccountSettings& settings);

// `transports` with every transport off but `kind`, on `port` (0: any free port).
void apply(LinphoneTransports* transports, Kind kind, int port);

} // namespace ListeningTransport

#include "ListeningTransport.h"

ListeningTransport::Kind ListeningTransport::forAccount(const AccountSettings& settings)
{
    if (settings.tls)
        return Kind::Tls;
    return settings.udp ? Kind::Udp : Kind::Tcp;
}

void ListeningTransport::apply(LinphoneTransports* transports, Kind kind, int port)
{
    const int listening = port > 0 ? port : LC_SIP_TRANSPORT_RANDOM;
    linphone_transports_set_udp_port(transports, kind == Kind::Udp ? listening : LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_tcp_port(transports, kind == Kind::Tcp ? listening : LC_SIP_TRANSPORT_DISABLED);
    // Calls to a TLS account come back over the connection it registered on, so no TLS port listens.
    linphone_transports_set_tls_port(transports, kind == Kind::Tls ? LC_SIP_TRANSPORT_DONTBIND
                                                                   : LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_dtls_port(transports, LC_SIP_TRANSPORT_DISABLED);
}

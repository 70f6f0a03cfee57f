/*
 * Judges a REFER's Refer-To header. refusal() runs verdict(), which returns a SIP status at the
 * first failing check, in a fixed order, or 0 when all pass. target() reads the same header again
 * for REFERs that were let through.
 */
#include "ReferGuard.h"

#include "SipUriText.h"

#include <cstring>
#include <strings.h>

#include <linphone/core.h>

namespace {

// A missing transport parameter counts as plain; case is ignored, so "UDP" passes.
bool plainTransport(const char* transport)
{
    return !transport || strcasecmp(transport, "udp") == 0 || strcasecmp(transport, "tcp") == 0;
}

int verdict(belle_sip_header_t* header)
{
    if (!header || !BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_refer_to_t))
        return 400; // missing, empty or not an address: belle-sip kept it as text
    auto* address = BELLE_SIP_HEADER_ADDRESS(header);
    belle_sip_uri_t* uri = belle_sip_header_address_get_uri(address);
    if (!uri)
        return belle_sip_header_address_get_absolute_uri(address) ? 403 : 400;
    if (belle_sip_uri_is_secure(uri) || !plainTransport(belle_sip_uri_get_transport_param(uri)))
        return 488;
    const char* host = belle_sip_uri_get_host(uri);
    if (!host || !*host)
        return 400;
    if (std::strchr(host, ':'))
        return 488; // an IPv6 address: the engine's SIP runs on IPv4 only
    const std::string text = SipUriText::of(uri);
    // Last check: the URI's text must also parse as a liblinphone address; the parsed copy only
    // tests this and is released.
    LinphoneAddress* parsed = text.empty() ? nullptr : linphone_address_new(text.c_str());
    if (!parsed)
        return 400;
    linphone_address_unref(parsed);
    return 0;
}

} // namespace

int ReferGuard::refusal(belle_sip_request_t* refer)
{
    belle_sip_header_t* header = belle_sip_message_get_header(BELLE_SIP_MESSAGE(refer), "Refer-To");
    return verdict(header);
}

std::string ReferGuard::target(belle_sip_request_t* refer)
{
    belle_sip_header_t* header = belle_sip_message_get_header(BELLE_SIP_MESSAGE(refer), "Refer-To");
    // Same header test as verdict(); when it fails, target() returns an empty string.
    if (!header || !BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_refer_to_t))
        return {};
    return SipUriText::of(belle_sip_header_address_get_uri(BELLE_SIP_HEADER_ADDRESS(header)));
}

#include "RequestFilter.h"

#include <cstring>
#include <strings.h>

namespace {

bool is(const char* method, const char* name)
{
    return std::strcmp(method, name) == 0;
}

template <typename... Names> bool isOneOf(const char* method, Names... names)
{
    return (is(method, names) || ...);
}

bool within(const char* text, std::size_t bound)
{
    return !text || std::strlen(text) <= bound;
}

// A header that belle-sip read as an address (of the type `type`), of sane size.
bool saneAddress(belle_sip_header_t* header, belle_sip_type_id_t type)
{
    if (!header || !_belle_sip_object_is_instance_of(BELLE_SIP_OBJECT(header), type))
        return false; // missing, or kept as plain text: not an address
    auto* address = BELLE_SIP_HEADER_ADDRESS(header);
    if (!within(belle_sip_header_address_get_displayname(address), RequestFilter::LongestDisplayName))
        return false;
    belle_sip_uri_t* uri = belle_sip_header_address_get_uri(address);
    if (!uri)
        return belle_sip_header_address_get_absolute_uri(address) != nullptr; // tel: and the like
    if (!within(belle_sip_uri_get_user(uri), RequestFilter::LongestUser))
        return false;
    return !SipUriText::of(uri).empty();
}

bool saneContacts(belle_sip_message_t* message)
{
    for (const belle_sip_list_t* it = belle_sip_message_get_headers(message, "Contact"); it; it = it->next) {
        auto* header = static_cast<belle_sip_header_t*>(it->data);
        if (BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_contact_t) &&
            belle_sip_header_contact_is_wildcard(BELLE_SIP_HEADER_CONTACT(header)))
            continue;
        if (!saneAddress(header, BELLE_SIP_TYPE_ID(belle_sip_header_contact_t)))
            return false;
    }
    return true;
}

// Sequence numbers are below 2^31; belle-sip reads a larger one as whatever fits.
bool saneSequence(belle_sip_message_t* message)
{
    belle_sip_header_t* header = belle_sip_message_get_header(message, "CSeq");
    return header && BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_cseq_t) &&
           belle_sip_header_cseq_get_seq_number(BELLE_SIP_HEADER_CSEQ(header)) < (1u << 31);
}

bool saneHeaders(belle_sip_request_t* request)
{
    auto* message = BELLE_SIP_MESSAGE(request);
    // A call's far end must say where it can be reached.
    if (std::strcmp(belle_sip_request_get_method(request), "INVITE") == 0 &&
        !belle_sip_message_get_header(message, "Contact"))
        return false;
    return saneAddress(belle_sip_message_get_header(message, "From"),
                       BELLE_SIP_TYPE_ID(belle_sip_header_from_t)) &&
           saneAddress(belle_sip_message_get_header(message, "To"),
                       BELLE_SIP_TYPE_ID(belle_sip_header_to_t)) &&
           saneContacts(message) && saneSequence(message);
}

// The body is as long as the message says. A datagram cut short (or padded) keeps the rest of its
// body to itself: liblinphone would build a call from a torn offer. A length that is no number
// (negative, say) was kept as plain text.
bool wholeBody(belle_sip_message_t* message)
{
    belle_sip_header_t* header = belle_sip_message_get_header(message, "Content-Length");
    if (!header)
        return true;
    if (!BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_content_length_t))
        return false;
    return belle_sip_header_content_length_get_content_length(BELLE_SIP_HEADER_CONTENT_LENGTH(header)) ==
           belle_sip_message_get_body_size(message);
}

bool sdpBody(belle_sip_message_t* message)
{
    auto* type = belle_sip_message_get_header_by_type(message, belle_sip_header_content_type_t);
    return type && strcasecmp(belle_sip_header_content_type_get_type(type), "application") == 0 &&
           strcasecmp(belle_sip_header_content_type_get_subtype(type), "sdp") == 0;
}

// An offer that does not parse is not taken. Other bodies are liblinphone's to refuse (415).
bool acceptableOffer(belle_sip_message_t* message)
{
    if (belle_sip_message_get_body_size(message) == 0 || !sdpBody(message))
        return true;
    const char* body = belle_sip_message_get_body(message);
    belle_sdp_session_description_t* sdp = body ? belle_sdp_session_description_parse(body) : nullptr;
    if (!sdp)
        return false;
    belle_sip_object_unref(sdp);
    return true;
}

int methodRefusal(const char* method, bool inDialog)
{
    // Nothing of this phone subscribes, publishes or chats.
    if (isOneOf(method, "MESSAGE", "SUBSCRIBE", "PUBLISH"))
        return 405;
    if (inDialog)
        return 0;
    if (isOneOf(method, "INVITE", "ACK", "CANCEL", "OPTIONS"))
        return 0;
    if (isOneOf(method, "INFO", "NOTIFY", "REFER"))
        return 405;
    if (isOneOf(method, "BYE", "UPDATE", "PRACK"))
        return 481;
    return 501;
}

} // namespace

int RequestFilter::refusal(belle_sip_request_t* request, bool inDialog, bool fromService)
{
    if (!inDialog && !fromService)
        return 403;
    auto* message = BELLE_SIP_MESSAGE(request);
    if (!saneHeaders(request) || !wholeBody(message))
        return 400;
    const char* method = belle_sip_request_get_method(request);
    if (const int status = methodRefusal(method, inDialog))
        return status;
    if (is(method, "INVITE") && !acceptableOffer(message))
        return 488;
    return 0;
}

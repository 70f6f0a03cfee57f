/*
 * Writes a URI out as text, empty when absent or longer than Longest, freeing belle-sip's copy.
 */
#include "SipUriText.h"

#include <cstring>

std::string SipUriText::of(belle_sip_uri_t* uri)
{
    char* text = uri ? belle_sip_object_to_string(uri) : nullptr;
    std::string written = text && std::strlen(text) <= Longest ? text : "";
    belle_sip_free(text);
    return written;
}

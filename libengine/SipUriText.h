#pragma once

#include <belle-sip/belle-sip.h>

#include <cstddef>
#include <string>

// A SIP address a stranger wrote (a From, a Refer-To, a redirect's Contact) as text, within one
// bound: far longer than any address a person calls or is called from. Beyond it the address is
// refused before anything is built from it.
namespace SipUriText {

constexpr std::size_t Longest = 512;

// `uri` written out; empty when there is none or it is longer than Longest.
std::string of(belle_sip_uri_t* uri);

} // namespace SipUriText

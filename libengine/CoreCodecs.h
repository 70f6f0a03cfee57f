#pragma once

#include "CodecOrder.h"

#include <linphone/core.h>

// The phone's codec order applied to the core's audio codecs.
namespace CoreCodecs {

// Offers exactly the named codecs the core has, in the order's ranking, then the telephone events
// for DTMF; codecs never named are not offered. An empty order leaves liblinphone's defaults.
void apply(LinphoneCore* core, const CodecOrder& order);

} // namespace CoreCodecs

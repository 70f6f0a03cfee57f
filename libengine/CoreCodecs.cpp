#include "CoreCodecs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace CoreCodecs {

void apply(LinphoneCore* core, const CodecOrder& order)
{
    if (order.empty())
        return;
    // The list's elements belong to the core; only the list itself is ours to free.
    bctbx_list_t* available = linphone_core_get_audio_payload_types(core);
    std::vector<LinphonePayloadType*> types;
    std::vector<CodecOrder::Codec> codecs;
    for (bctbx_list_t* it = available; it; it = bctbx_list_next(it)) {
        auto* type = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        CodecOrder::Codec codec;
        const std::string text = std::string(linphone_payload_type_get_mime_type(type)) + "/" +
                                 std::to_string(linphone_payload_type_get_clock_rate(type)) + "/" +
                                 std::to_string(std::max(1, linphone_payload_type_get_channels(type)));
        CodecOrder::parse(text, codec);
        types.push_back(type);
        codecs.push_back(codec);
    }
    // The offered codecs first, in the offer's order; the others stay known to the core, switched off.
    std::vector<bool> offered(types.size(), false);
    bctbx_list_t* ordered = nullptr;
    for (std::size_t index : order.offer(codecs)) {
        offered[index] = true;
        ordered = bctbx_list_append(ordered, types[index]);
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        linphone_payload_type_enable(types[i], offered[i] ? TRUE : FALSE);
        if (!offered[i])
            ordered = bctbx_list_append(ordered, types[i]);
    }
    linphone_core_set_audio_payload_types(core, ordered);
    bctbx_list_free(ordered);
    bctbx_list_free(available);
}

} // namespace CoreCodecs

#include "CoreCodecs.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace CoreCodecs {

void apply(LinphoneCore* core, const CodecOrder& order)
{
    if (order.empty())
        return;
    // The list's elements belong to the core; only the list itself is ours to free.
    bctbx_list_t* available = linphone_core_get_audio_payload_types(core);
    std::vector<std::pair<int, LinphonePayloadType*>> named;
    std::vector<LinphonePayloadType*> others;
    for (bctbx_list_t* it = available; it; it = bctbx_list_next(it)) {
        auto* type = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        CodecOrder::Codec codec;
        const std::string text = std::string(linphone_payload_type_get_mime_type(type)) + "/" +
                                 std::to_string(linphone_payload_type_get_clock_rate(type)) + "/" +
                                 std::to_string(std::max(1, linphone_payload_type_get_channels(type)));
        CodecOrder::parse(text, codec);
        const int rank = order.rank(codec);
        if (rank >= 0) {
            named.emplace_back(rank, type);
            linphone_payload_type_enable(type, TRUE);
        } else {
            // Codecs the phone never named are not offered; telephone events carry the DTMF.
            linphone_payload_type_enable(type, codec.mime == "TELEPHONE-EVENT" ? TRUE : FALSE);
            others.push_back(type);
        }
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bctbx_list_t* ordered = nullptr;
    for (auto& [rank, type] : named)
        ordered = bctbx_list_append(ordered, type);
    for (auto* type : others)
        ordered = bctbx_list_append(ordered, type);
    linphone_core_set_audio_payload_types(core, ordered);
    bctbx_list_free(ordered);
    bctbx_list_free(available);
}

} // namespace CoreCodecs

/*
 * Parses MIME/rate/channels names, keeps each codec's latest priority in first-named order, and
 * ranks a codec by counting the entries ahead of it; offer sorts the engine's codecs by that rank.
 */
#include "CodecOrder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace {

bool toInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a positive int: "8000x" stops early, while "0", "-5" and overflow
    // fail.
    return error == std::errc() && ptr == end && value > 0;
}

} // namespace

bool CodecOrder::parse(const std::string& text, Codec& codec)
{
    const auto first = text.find('/');
    if (first == std::string::npos || first == 0)
        return false;
    const auto second = text.find('/', first + 1);
    std::string rate =
        text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // "opus/48000/2" gives rate "48000" and channels "2"; "pcmu/8000" gives channels "1" and mime
    // "PCMU".
    std::string channels = second == std::string::npos ? std::string("1") : text.substr(second + 1);
    Codec parsed;
    parsed.mime = text.substr(0, first);
    std::transform(parsed.mime.begin(), parsed.mime.end(), parsed.mime.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!toInt(rate, parsed.clockRate) || !toInt(channels, parsed.channels))
        return false;
    // codec is written only on success; a failed parse leaves the caller's value untouched.
    codec = parsed;
    return true;
}

void CodecOrder::set(const std::string& text, int priority)
{
    Codec codec;
    if (!parse(text, codec))
        return;
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.codec == codec; });
    if (found != m_entries.end())
        found->priority = priority;
    else
        m_entries.push_back({codec, priority});
}

int CodecOrder::rank(const Codec& codec) const
{
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.codec == codec; });
    if (found == m_entries.end())
        return -1;
    // Codecs placed before this one: a higher priority, or the same priority named earlier.
    int before = 0;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Entries A(1), B(2), C(1) in that order give B rank 0, A rank 1 and C rank 2.
        if (it->priority > found->priority || (it->priority == found->priority && it < found))
            ++before;
    }
    return before;
}

std::vector<std::size_t> CodecOrder::offer(const std::vector<Codec>& available) const
{
    std::vector<std::pair<int, std::size_t>> named;
    std::vector<std::size_t> events;
    for (std::size_t i = 0; i < available.size(); ++i) {
        const int place = rank(available[i]);
        // A telephone event that was named is ranked like any other codec, not put last.
        if (place >= 0)
            named.emplace_back(place, i);
        else if (available[i].mime == "TELEPHONE-EVENT")
            events.push_back(i);
    }
    // Stable sorting keeps the engine's order for codecs of equal rank, which happens when the
    // engine lists the same codec twice.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> offered;
    for (const auto& [place, index] : named)
        offered.push_back(index);
    offered.insert(offered.end(), events.begin(), events.end());
    return offered;
}

#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The codec order the phone asks for: every named codec with the priority it was given last.
// Higher priorities are offered first; equal priorities keep the order in which the codecs were
// first named. Priority 0 is the lowest place, not "off". The offer holds the named codecs the
// engine has, in that order, then the telephone events that carry DTMF; nothing else.
class CodecOrder
{
public:
    struct Codec
    {
        std::string mime; // upper case, e.g. "PCMU"
        int clockRate = 0;
        int channels = 1;
        bool operator==(const Codec&) const = default;
    };

    // Parses "MIME/rate/channels" (channels optional, 1 when missing). False for anything else.
    static bool parse(const std::string& text, Codec& codec);

    // Records the priority of one codec; the last call for a codec decides. Bad names are ignored.
    void set(const std::string& text, int priority);

    bool empty() const { return m_entries.empty(); }

    // Where a codec goes in the offer: its rank among the named codecs (0 is first), or -1 when
    // the phone never named it.
    int rank(const Codec& codec) const;

    // The offer made of the codecs the engine has (`available`, in the engine's own order): the
    // positions in `available` of those offered, first offered first.
    std::vector<std::size_t> offer(const std::vector<Codec>& available) const;

private:
    struct Entry
    {
        Codec codec;
        int priority = 0;
    };
    std::vector<Entry> m_entries; // in the order the codecs were first named
};

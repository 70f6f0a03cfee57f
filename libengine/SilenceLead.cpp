#include "SilenceLead.h"

#include <cstdint>
#include <fstream>

#include <linphone/player.h>

namespace {

constexpr int Rate = 8000;
// Longer than the sound server's first capture takes on a loaded machine; the silence adds nothing
// to what the microphone says meanwhile, so a longer one costs only the mixing.
constexpr int LeadMs = 200;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

// The silence as a WAV file: 8 kHz, mono, 16-bit.
std::string wavText(int milliseconds)
{
    const std::uint32_t dataBytes = std::uint32_t(Rate / 1000 * milliseconds * 2);
    std::string wav = "RIFF";
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);       // format chunk size
    putLittleEndian(wav, 1, 2);        // PCM
    putLittleEndian(wav, 1, 2);        // mono
    putLittleEndian(wav, Rate, 4);     // samples per second
    putLittleEndian(wav, Rate * 2, 4); // bytes per second
    putLittleEndian(wav, 2, 2);        // bytes per frame
    putLittleEndian(wav, 16, 2);       // bits per sample
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    return wav;
}

} // namespace

bool SilenceLead::prepare(const std::string& folder)
{
    m_file.clear();
    const std::string path = folder + "/silence.wav";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << wavText(LeadMs);
    out.close();
    if (!out)
        return false;
    m_file = path;
    return true;
}

void SilenceLead::onCallState(LinphoneCall* call, LinphoneCallState state)
{
    if (state == LinphoneCallStateConnected) {
        m_justConnected = call;
        return;
    }
    if (call != m_justConnected)
        return;
    m_justConnected = nullptr;
    if (state == LinphoneCallStateStreamsRunning && !m_file.empty()) {
        release();
        m_waiting = linphone_call_ref(call);
    }
}

void SilenceLead::turn()
{
    if (!m_waiting)
        return;
    if (linphone_call_get_state(m_waiting) == LinphoneCallStateStreamsRunning &&
        !linphone_call_get_conference(m_waiting))
        lead(m_waiting);
    release();
}

void SilenceLead::release()
{
    if (m_waiting)
        linphone_call_unref(m_waiting);
    m_waiting = nullptr;
}

void SilenceLead::lead(LinphoneCall* call) const
{
    LinphonePlayer* player = linphone_call_get_player(call);
    if (player && linphone_player_open(player, m_file.c_str()) == 0)
        linphone_player_start(player);
}

#pragma once

#include "audio/IVolume.h"
#include "audio/PulseConnection.h"

// An IVolume on the sound server's default sink or source. The phone's 0 to 65535 are the server's
// own volume units (65536 is its normal volume), so the scale is linear and a slider at the top sets
// the device just below 100 %. A volume is that of the device's loudest channel: setting one keeps
// the left/right balance the user gave the device, and never waits on the server. Every operation
// asks the server again: the default device may change while the phone runs, and a server started
// after the phone is found.
class PulseVolume : public IVolume
{
public:
    bool isAvailable() override;
    void enable() override;
    void disable() override;
    unsigned int currentVolume() override;
    void setCurrentVolume(unsigned int volume) override;

protected:
    PulseVolume(PulseDevice device, std::chrono::milliseconds budget);

private:
    // The device when it exists and is a real one: the monitor of a speaker is no microphone, and a
    // server's made-up output is no speaker.
    std::optional<PulseDeviceInfo> usableDevice(PulseConnection::Clock::time_point deadline);
    PulseConnection::Clock::time_point deadline() const;

    PulseConnection m_connection;
    PulseDevice m_device;
    std::chrono::milliseconds m_budget;
};

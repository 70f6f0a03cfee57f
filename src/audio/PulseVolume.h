#pragma once

#include "audio/IVolume.h"
#include "audio/PulseConnection.h"

// An IVolume on the phone's own streams on one side: its playback for the speaker, its capture for
// the microphone. Device volumes are left to the user: the phone never changes them. The phone's 0
// to 65535 are the server's own volume units (65536 is its normal volume), so the scale is linear and
// a slider at the top sets the phone's streams just below 100 %. A volume set while no call runs is
// the next call's. Setting never waits on the server. Availability asks the server again each time:
// the default device may change while the phone runs, and a server started after the phone is found.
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

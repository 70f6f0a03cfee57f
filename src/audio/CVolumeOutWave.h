#pragma once

#include "audio/PulseVolume.h"

// The speaker's volume: the phone's playback streams (the call and the ring), available when the
// sound server's default sink is a real output. Enabling it turns the mute of those streams off.
class CVolumeOutWave : public PulseVolume
{
public:
    explicit CVolumeOutWave(std::chrono::milliseconds budget = kSoundServerBudget)
        : PulseVolume(PulseDevice::DefaultSink, budget)
    {
    }
};

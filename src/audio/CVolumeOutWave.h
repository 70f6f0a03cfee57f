#pragma once

#include "audio/PulseVolume.h"

// The speaker's volume: the sound server's default sink. Enabling it turns the sink's mute off.
class CVolumeOutWave : public PulseVolume
{
public:
    explicit CVolumeOutWave(std::chrono::milliseconds budget = kSoundServerBudget)
        : PulseVolume(PulseDevice::DefaultSink, budget)
    {
    }
};

#pragma once

#include "audio/PulseVolume.h"

// The microphone's volume: the phone's capture streams, available when the sound server's default
// source is a real input and not the monitor of a sink.
class CVolumeInXXX : public PulseVolume
{
public:
    explicit CVolumeInXXX(std::chrono::milliseconds budget = kSoundServerBudget)
        : PulseVolume(PulseDevice::DefaultSource, budget)
    {
    }
};

#pragma once

#include "audio/IVolume.h"
#include "phone/MicrophoneCheck.h"

// The call button's microphone check: the microphone's volume control is available.
class VolumeMicrophoneCheck : public MicrophoneCheck
{
public:
    explicit VolumeMicrophoneCheck(IVolume& micVolume) : m_micVolume(micVolume) {}
    bool microphoneAvailable() override { return m_micVolume.isAvailable(); }

private:
    IVolume& m_micVolume;
};

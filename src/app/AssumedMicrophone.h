#pragma once

#include "phone/PhoneEnvironment.h"

// Answers that a microphone exists, until the volume module can ask the sound server.
class AssumedMicrophone : public MicrophoneCheck
{
public:
    bool microphoneAvailable() override { return true; }
};

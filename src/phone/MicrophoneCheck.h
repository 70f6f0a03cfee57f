#pragma once

// Whether a microphone can be used for a call.
class MicrophoneCheck
{
public:
    virtual ~MicrophoneCheck() = default;
    virtual bool microphoneAvailable() = 0;
};

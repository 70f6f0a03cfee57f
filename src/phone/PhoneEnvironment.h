#pragma once

// Whether the machine has a network connection (a default route).
class ConnectionState
{
public:
    virtual ~ConnectionState() = default;
    virtual bool isConnected() = 0;
};

// Whether a microphone can be used for a call.
class MicrophoneCheck
{
public:
    virtual ~MicrophoneCheck() = default;
    virtual bool microphoneAvailable() = 0;
};

#pragma once

// One side of the phone's own sound: the microphone's (its capture streams) or the speaker's (its
// playback streams). Volumes are in the phone's units, 0 to 65535; the server's normal volume is 65536.
class IVolume
{
public:
    // What currentVolume() gives when there is no such control or the server did not answer.
    static constexpr unsigned int NoVolume = 0xFFFFFFFFu;

    virtual ~IVolume() = default;

    // True when the sound server answers and has a real device on this side.
    virtual bool isAvailable() = 0;
    // Turns the mute of the phone's streams on this side off; does nothing when not available.
    virtual void enable() = 0;
    // Turns it on; does nothing when not available.
    virtual void disable() = 0;
    virtual unsigned int minimalVolume() const { return 0; }
    virtual unsigned int maximalVolume() const { return 65535; }
    // The phone's level on this side, or NoVolume.
    virtual unsigned int currentVolume() = 0;
    // Sets the level of the phone's streams on this side, now and for the streams still to come,
    // without waiting for the server; a value outside the bounds is ignored, as is a missing device.
    virtual void setCurrentVolume(unsigned int volume) = 0;
};

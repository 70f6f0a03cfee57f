#pragma once

// One volume control of the sound server: the microphone's (default source) or the speaker's
// (default sink). Volumes are in the phone's units, 0 to 65535; the server's normal volume is 65536.
class IVolume
{
public:
    // What currentVolume() gives when there is no such control or the server did not answer.
    static constexpr unsigned int NoVolume = 0xFFFFFFFFu;

    virtual ~IVolume() = default;

    // True when the sound server answers and has the device.
    virtual bool isAvailable() = 0;
    // Turns the device's mute off; does nothing when not available.
    virtual void enable() = 0;
    // Turns the device's mute on; does nothing when not available.
    virtual void disable() = 0;
    virtual unsigned int minimalVolume() const { return 0; }
    virtual unsigned int maximalVolume() const { return 65535; }
    // The volume of the loudest channel, or NoVolume.
    virtual unsigned int currentVolume() = 0;
    // Sets the loudest channel to the value and the others in proportion, without waiting for the
    // server; a value outside the bounds is ignored, as is a missing device.
    virtual void setCurrentVolume(unsigned int volume) = 0;
};

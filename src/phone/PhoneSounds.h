#pragma once

#include <QString>

// Ring and key sounds, played by bare file name from the program's sound folder. Only one sound
// plays at a time.
class PhoneSounds
{
public:
    virtual ~PhoneSounds() = default;
    virtual void playLooped(const QString& fileName) = 0;
    virtual void playOnce(const QString& fileName) = 0;
    virtual void stop() = 0;
};

#pragma once

#include "phone/PhoneSounds.h"

// Ring and key sounds that play nothing, until the sound module is wired in.
class SilentPhoneSounds : public PhoneSounds
{
public:
    void playLooped(const QString&) override {}
    void playOnce(const QString&) override {}
    void stop() override {}
};

#include "audio/SoundStreamNames.h"

#include <cstdlib>

void nameSoundStreams()
{
    // Replaces what the clients name themselves ("QtPulseAudio:<pid>", the engine's binary name).
    ::setenv("PULSE_PROP_OVERRIDE",
             "application.name='Quarn' application.icon_name='org.quarn.Quarn' media.role='phone'", 1);
}

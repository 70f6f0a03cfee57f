#pragma once

#include <string>

// Whether a call's sound needs the echo canceller: only when the microphone can hear the far end
// played back, which is when the sound goes out through speakers. A headset or headphones keep the
// far end in the user's ears, and a null device plays to no one; there the canceller only costs
// (about a tenth of the engine's in-call work). When nothing is known it stays on.
struct SinkFacts
{
    std::string name;       // the sink's name ("auto_null" is the server's dummy output)
    std::string driver;     // PulseAudio's module file ("module-null-sink.c")
    std::string factory;    // PipeWire's node factory ("support.null-audio-sink")
    std::string formFactor; // device.form_factor ("headset", "headphone", "speaker", "internal" …)
    int activePortType = 0; // pa_device_port_type_t of the active port (0: none, or unknown)
};

bool echoCancellerNeeded(const SinkFacts& sink);

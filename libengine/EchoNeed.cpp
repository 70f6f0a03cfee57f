#include "EchoNeed.h"

#include <pulse/def.h>

bool echoCancellerNeeded(const SinkFacts& sink)
{
    // The active port says where the sound goes now: a laptop's built-in card plays to its
    // speakers or, once they are plugged in, to headphones.
    switch (sink.activePortType) {
    case PA_DEVICE_PORT_TYPE_HEADPHONES:
    case PA_DEVICE_PORT_TYPE_HEADSET:
    case PA_DEVICE_PORT_TYPE_EARPIECE:
        return false;
    case PA_DEVICE_PORT_TYPE_UNKNOWN:
        break;
    default:
        return true;
    }
    // Then what the device is (USB and Bluetooth headsets say so).
    if (sink.formFactor == "headset" || sink.formFactor == "headphone")
        return false;
    if (!sink.formFactor.empty())
        return true;
    // A sink that plays to no one: a null sink, or the output a server makes up when it has none.
    const bool nullDevice = sink.driver == "module-null-sink.c" ||
                            sink.factory == "support.null-audio-sink" || sink.name == "auto_null";
    return !nullDevice;
}

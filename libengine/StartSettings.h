#pragma once

#include <algorithm>

// What the phone asks for when it starts the engine (dll_init), brought into the ranges the engine
// can use: the provisioning server's values reach here unchecked.
struct StartSettings
{
    static constexpr int DefaultCalls = 5;
    // Far beyond the phone's lines; liblinphone is given one more for a transfer leg.
    static constexpr int MostCalls = 64;

    // The most calls at once: 0 or less means the default.
    static int callsFor(int asked) { return asked <= 0 ? DefaultCalls : std::min(asked, MostCalls); }
    // The local SIP port, or 0 (any free port) for anything that is no port.
    static int sipPortFor(int asked) { return asked > 0 && asked <= 65535 ? asked : 0; }
};

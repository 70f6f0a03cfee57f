#pragma once

#include <string>

// The phone's ringback sound (ringback.wav, made with the other sounds at build time), found beside
// this library: in the build, bin/sounds next to bin/Quarn.so; installed, share/quarn/sounds beside
// lib/quarn/Quarn.so. Empty when neither is there.
std::string ringbackFile();

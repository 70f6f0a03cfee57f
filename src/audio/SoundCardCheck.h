#pragma once

#include "audio/PulseConnection.h"

class Prompter;

// Whether the phone can make sound: a sound server answers and has a playback device.
bool soundCardPresent(std::chrono::milliseconds budget = kSoundServerBudget);

// The check at the phone window's opening: without a sound card the user is told so, and the
// opening goes on. It is the phone's first talk with the sound server, which at log-on may still be
// starting: it gets the longer budget. A desktop without a server fails at once all the same.
void checkSoundCard(Prompter& prompter, std::chrono::milliseconds budget = kSoundServerStartBudget);

#pragma once

#include "audio/PulseConnection.h"

class Prompter;

// Whether the phone can make sound: a sound server answers and has a playback device.
bool soundCardPresent(std::chrono::milliseconds budget = kSoundServerBudget);

// The check at the phone window's opening: without a sound card the user is told so, and the
// opening goes on.
void checkSoundCard(Prompter& prompter, std::chrono::milliseconds budget = kSoundServerBudget);

#pragma once

// Gives every sound stream of this process the phone's name, icon and role: the call's playback and
// capture (opened by the engine, which runs in this process) and the ring. A mixer then shows one
// "Quarn" with its icon, the desktop pauses music while the phone rings or talks (the "phone" role),
// and the sound server keeps a volume the user gave the phone by its role, not by its process.
// Both sound clients in the process take their properties from the environment when they connect,
// so this runs first in main(), before any thread or stream exists.
void nameSoundStreams();

#pragma once

// The volumes read when each side was last muted. They outlive the phone window: main() keeps
// them for the whole process.
struct SavedVolumes
{
    unsigned int savedMicVolume = 0;
    unsigned int savedSpeakerVolume = 0;
};

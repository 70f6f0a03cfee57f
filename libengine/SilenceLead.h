#pragma once

#include <string>

#include <linphone/core.h>

// A call's audio goes out from the moment its stream starts. The sound server hands a new capture
// stream its first samples only some 40 to 60 ms after it opens (two of mediastreamer's 20 ms
// fragments), and until then mediastreamer sends nothing: the far end would hear its first packet
// late and any greeting cut. A moment of silence played to the far end through the call's player
// fills the gap: while it plays, the stream's outgoing mixer sends every tick, silence mixed with
// whatever the microphone has given so far, and it passes the microphone straight on again a
// second after the silence ends.
class SilenceLead
{
public:
    // Writes the silence into the engine's private folder; false when the file cannot be written.
    bool prepare(const std::string& folder);
    // Every call state: a call's first audio, right after it connected, starts with the silence.
    // Only then: a conference or a re-INVITE rebuilds the stream's graph around a running ticker,
    // where mediastreamer cannot plumb a player in (it aborts the process).
    void onCallState(LinphoneCall* call, LinphoneCallState state);
    // After liblinphone's turn: the silence starts here, not in the state callback, so that the
    // ACK liblinphone sends once that callback returns never waits for the player to open.
    void turn();
    // Lets go of a call still waiting for its silence (the core stops).
    void release();

private:
    void lead(LinphoneCall* call) const;

    std::string m_file;
    LinphoneCall* m_justConnected = nullptr; // its audio starts with its next state
    LinphoneCall* m_waiting = nullptr;       // its audio started: the silence goes in next turn
};

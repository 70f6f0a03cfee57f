#pragma once

#include <chrono>
#include <optional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

// How long the window may wait on the sound server for one volume operation.
inline constexpr std::chrono::milliseconds kSoundServerBudget{100};

// The two kinds of device the phone controls: the default sink (speaker) and source (microphone).
enum class PulseDevice { DefaultSink, DefaultSource };

// What the phone reads of a device.
struct PulseDeviceInfo
{
    int channels = 0;
    unsigned int firstChannelVolume = 0; // the server's units: 65536 is its normal volume
    bool muted = false;
    bool isMonitor = false; // a source that only records a sink's output
};

// A connection to the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service) on a
// threaded main loop of its own. The server is never started on demand. Every request waits at
// most until its deadline; a lost connection is made again by the next request.
class PulseConnection
{
public:
    using Clock = std::chrono::steady_clock;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    std::optional<PulseDeviceInfo> device(PulseDevice which, Clock::time_point deadline);
    // `volume` in the server's units on `channels` channels.
    bool setVolume(PulseDevice which, int channels, unsigned int volume, Clock::time_point deadline);
    bool setMute(PulseDevice which, bool mute, Clock::time_point deadline);

private:
    class Lock;
    bool connectLocked(Clock::time_point deadline);
    void dropContextLocked();
    // Waits for a request's reply with the loop locked; cancels the request when none came in time.
    bool finishLocked(pa_operation* operation, const bool& replied, Clock::time_point deadline);
    // Waits with the loop locked until `done()`, the deadline or a lost connection.
    template <typename Done>
    bool waitUntilLocked(Done done, Clock::time_point deadline);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

// How long the window may wait on the sound server for one volume operation.
inline constexpr std::chrono::milliseconds kSoundServerBudget{100};
// How long the phone waits for the sound server's first answer at log-on: a server the desktop
// starts on demand (socket activation) takes a while to answer its first client.
inline constexpr std::chrono::milliseconds kSoundServerStartBudget{5000};

// The two sides of the phone's sound: the default sink (speaker) with the phone's playback streams
// on it, and the default source (microphone) with its capture streams.
enum class PulseDevice
{
    DefaultSink,
    DefaultSource
};

// What the phone reads of a device.
struct PulseDeviceInfo
{
    // No sound card: a source that only records a sink's output, or the output a server makes up
    // when it has no device.
    bool isStandIn = false;
};

// A connection to the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service) on a
// threaded main loop of its own. The server is never started on demand. Devices are only read: the
// volumes the phone sets are those of its own streams (the streams of this process), playback for
// the speaker and capture for the microphone, as an application's volume works on today's desktops.
// A level once asked for goes to the phone's streams there now and to every one that comes later,
// so a level set while no call runs is the next call's. Reads and mutes wait at most until their
// deadline; levels are asked for and never waited on. A lost connection is made again by the next
// request, and the level goes to the streams found then.
class PulseConnection
{
public:
    using Clock = std::chrono::steady_clock;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    std::optional<PulseDeviceInfo> device(PulseDevice which, Clock::time_point deadline);
    // Makes `volume` (the server's units) the level of the phone's streams on this side: every channel
    // of each one gets it. Returns at once. At most one round over the streams is on its way; a level
    // asked for meanwhile goes in the next round, so the last one always arrives and a fast drag
    // queues up nothing.
    void requestStreamVolume(PulseDevice which, unsigned int volume);
    // The level last asked for; none before the first.
    std::optional<unsigned int> streamVolume(PulseDevice which) const;
    // Mutes or unmutes the phone's streams on this side that are there now.
    bool setStreamsMute(PulseDevice which, bool mute, Clock::time_point deadline);

private:
    class Lock;
    struct StreamLevel
    {
        PulseConnection* owner = nullptr;
        PulseDevice device = PulseDevice::DefaultSink;
        std::optional<unsigned int> level;
        bool unsent = false; // asked for, not yet in a round over the streams
        bool busy = false;   // a round is on its way
        // The streams that have the level, with the time each first got it. A stream may show
        // itself before its properties are complete (PipeWire): it gets the level at the first
        // change that shows it is the phone's. The server's stream restore may still set a stream's
        // remembered volume a moment after the phone's: in its first seconds a stream is given the
        // level again. A volume the user gives it in the desktop's mixer later stays.
        std::map<unsigned int, Clock::time_point> given;
    };

    bool connectLocked(Clock::time_point deadline);
    // Starts connecting when there is no live connection; false when that cannot even begin.
    bool beginConnectLocked();
    bool readyLocked() const;
    void dropContextLocked();
    // Waits for a request's reply with the loop locked; cancels the request when none came in time.
    bool finishLocked(pa_operation* operation, const bool& replied, Clock::time_point deadline);
    // Waits with the loop locked until `done()`, the deadline or a lost connection.
    template <typename Done> bool waitUntilLocked(Done done, Clock::time_point deadline);

    StreamLevel& level(PulseDevice which);
    const StreamLevel& level(PulseDevice which) const;
    void startRoundLocked(StreamLevel& level);
    void roundDoneLocked(StreamLevel& level);
    void forgetRoundsLocked();

    static void onContextState(pa_context* context, void* self);
    // A stream of this side came or changed: it gets the level, when there is one and it has not
    // had it yet. A stream that went is forgotten.
    void streamChangedLocked(PulseDevice which, unsigned int index, bool removed);
    template <typename Info>
    static void onRoundStream(pa_context* context, const Info* info, int endOfList, void* level);
    template <typename Info>
    static void onNewStream(pa_context* context, const Info* info, int endOfList, void* level);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::array<StreamLevel, 2> m_levels;
};

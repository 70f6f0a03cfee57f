/*
 * Keeps one connection to the desktop's sound server on a threaded main loop and uses it to read
 * the default devices, mute the phone's own streams and give them a level. Each public call takes
 * the loop lock, starts or reuses the context, and then either waits up to a deadline for the
 * reply (device reads and mutes) or sends a round over the streams without waiting (levels).
 * Callbacks run on the loop thread with the lock held and share the two StreamLevel records with
 * the callers. Subscription events catch streams that appear later, and a lost context resets the
 * rounds so the level is sent again on the next connection.
 */
#include "audio/PulseConnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// These are the server's names for whatever device is currently the default.
const char* deviceName(PulseDevice which)
{
    return which == PulseDevice::DefaultSink ? "@DEFAULT_SINK@" : "@DEFAULT_SOURCE@";
}

// Wakes each thread blocked in pa_threaded_mainloop_wait; the 0 means the loop thread does not
// wait for the woken thread to accept.
void wake(void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// Lives on the stack of waitUntilLocked; the timer callback sets fired on the loop thread.
struct Timeout
{
    explicit Timeout(pa_threaded_mainloop* mainLoop) : loop(mainLoop) {}
    pa_threaded_mainloop* loop;
    bool fired = false;
};

void onTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata)
{
    auto* timeout = static_cast<Timeout*>(userdata);
    timeout->fired = true;
    wake(timeout->loop);
}

// Filled by onInfo. info stays empty when the server sends an error instead of a device.
struct InfoReply
{
    explicit InfoReply(pa_threaded_mainloop* mainLoop) : loop(mainLoop) {}
    pa_threaded_mainloop* loop;
    bool done = false;
    std::optional<PulseDeviceInfo> info;
};

// Devices that are no sound card: the output a server makes up when it has none (PulseAudio's and
// PipeWire's "Dummy Output"), and the monitor of a sink, which records no one.
bool isStandIn(const pa_sink_info& info)
{
    return info.name && std::string_view(info.name) == "auto_null";
}

bool isStandIn(const pa_source_info& info)
{
    return info.monitor_of_sink != PA_INVALID_INDEX;
}

// Called once with the device and once more at the end of the list (or once with an error).
template <typename Info> void onInfo(pa_context*, const Info* info, int endOfList, void* userdata)
{
    auto* reply = static_cast<InfoReply*>(userdata);
    // The device call only records the info; done is set by the closing end-of-list call, or by
    // the single call made on an error (negative endOfList), so the waiter waits for the server to
    // finish.
    if (endOfList == 0 && info) {
        reply->info = PulseDeviceInfo{isStandIn(*info)};
        return;
    }
    reply->done = true;
    wake(reply->loop);
}

// The phone's own streams are those of this process: the call's (the engine runs in it) and the
// ring's. Other programs' streams are never touched.
bool isOwnStream(const pa_proplist* properties)
{
    // The process id is turned into a string once and compared with the stream's application
    // property; a stream without that property is never counted as the phone's.
    static const std::string ownProcess = std::to_string(getpid());
    const char* process = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    return process && ownProcess == process;
}

template <typename Info> bool isOwnSettable(const Info& info)
{
    // A stream with zero channels is skipped because pa_cvolume_set needs a channel count.
    return isOwnStream(info.proplist) && info.has_volume && info.volume_writable && info.volume.channels > 0;
}

pa_operation* setStreamVolume(pa_context* context, const pa_sink_input_info& info, const pa_cvolume& volume)
{
    return pa_context_set_sink_input_volume(context, info.index, &volume, nullptr, nullptr);
}

pa_operation* setStreamVolume(pa_context* context, const pa_source_output_info& info,
                              const pa_cvolume& volume)
{
    return pa_context_set_source_output_volume(context, info.index, &volume, nullptr, nullptr);
}

pa_operation* setStreamMute(pa_context* context, const pa_sink_input_info& info, bool mute)
{
    return pa_context_set_sink_input_mute(context, info.index, mute, nullptr, nullptr);
}

pa_operation* setStreamMute(pa_context* context, const pa_source_output_info& info, bool mute)
{
    return pa_context_set_source_output_mute(context, info.index, mute, nullptr, nullptr);
}

// Every channel of one of the phone's streams at the level; the reply is not waited for.
template <typename Info> bool applyLevel(pa_context* context, const Info& info, unsigned int level)
{
    if (!isOwnSettable(info))
        return false;
    pa_cvolume volume;
    // For example, level 40000 on a stereo stream gives both channels 40000.
    pa_cvolume_set(&volume, info.volume.channels, level);
    pa_operation* operation = setStreamVolume(context, info, volume);
    // A request that could not be sent returns false, so the stream is not recorded as having the
    // level.
    if (!operation)
        return false;
    pa_operation_unref(operation);
    return true;
}

// Lives on the stack of setStreamsMute; finishLocked cancels the listing when no reply came, so no
// callback reaches it after that call returns.
struct MuteRound
{
    MuteRound(pa_threaded_mainloop* mainLoop, bool muteStreams) : loop(mainLoop), mute(muteStreams) {}
    pa_threaded_mainloop* loop;
    bool mute;
    bool done = false;
};

template <typename Info>
void onMuteStream(pa_context* context, const Info* info, int endOfList, void* userdata)
{
    auto* round = static_cast<MuteRound*>(userdata);
    // Only streams of this process are muted; the mute requests are sent without a callback, and
    // their results are never checked.
    if (endOfList == 0 && info) {
        if (isOwnStream(info->proplist))
            if (pa_operation* operation = setStreamMute(context, *info, round->mute))
                pa_operation_unref(operation);
        return;
    }
    round->done = true;
    wake(round->loop);
}

// How long after a stream first got the phone's level the server may still set another.
constexpr std::chrono::seconds kStreamSettling{3};

} // namespace

// Does nothing with a null loop, so the methods still run when the loop could not start; requests
// then fail in beginConnectLocked.
class PulseConnection::Lock
{
public:
    explicit Lock(pa_threaded_mainloop* loop) : m_loop(loop)
    {
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~Lock()
    {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// Each record learns its owner and side, so static callbacks that get only a StreamLevel pointer
// can reach the connection. The server is not contacted until the first request.
PulseConnection::PulseConnection()
{
    for (PulseDevice which : {PulseDevice::DefaultSink, PulseDevice::DefaultSource}) {
        level(which).owner = this;
        level(which).device = which;
    }
    m_loop = pa_threaded_mainloop_new();
    if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

// The context is dropped under the lock, and the lock is released before stop, because stop joins
// the loop thread, which needs that lock.
PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    {
        Lock lock(m_loop);
        dropContextLocked();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Returns nothing when there is no connection by the deadline, the reply is late, or the server
// answered with an error.
std::optional<PulseDeviceInfo> PulseConnection::device(PulseDevice which, Clock::time_point deadline)
{
    Lock lock(m_loop);
    if (!connectLocked(deadline))
        return std::nullopt;
    InfoReply reply(m_loop);
    pa_operation* operation =
        which == PulseDevice::DefaultSink
            ? pa_context_get_sink_info_by_name(m_context, deviceName(which), onInfo<pa_sink_info>, &reply)
            : pa_context_get_source_info_by_name(m_context, deviceName(which), onInfo<pa_source_info>,
                                                 &reply);
    if (!finishLocked(operation, reply.done, deadline))
        return std::nullopt;
    return reply.info;
}

void PulseConnection::requestStreamVolume(PulseDevice which, unsigned int volume)
{
    // Levels above PA_VOLUME_MAX are ignored; PA_VOLUME_NORM (65536) is accepted.
    if (volume > PA_VOLUME_MAX)
        return;
    Lock lock(m_loop);
    StreamLevel& asked = level(which);
    // The level is stored before connecting, so onContextState can send it once the context
    // becomes ready.
    asked.level = volume;
    asked.unsent = true;
    if (!beginConnectLocked())
        return;
    // Otherwise the level goes when the round on its way ends, or when the connection is ready.
    if (!asked.busy && readyLocked())
        startRoundLocked(asked);
}

std::optional<unsigned int> PulseConnection::streamVolume(PulseDevice which) const
{
    Lock lock(m_loop);
    return level(which).level;
}

// Returns true once the whole stream list arrived in time, even when no stream belonged to the
// phone; the individual mute replies are not waited for.
bool PulseConnection::setStreamsMute(PulseDevice which, bool mute, Clock::time_point deadline)
{
    Lock lock(m_loop);
    if (!connectLocked(deadline))
        return false;
    MuteRound round(m_loop, mute);
    pa_operation* operation =
        which == PulseDevice::DefaultSink
            ? pa_context_get_sink_input_info_list(m_context, onMuteStream<pa_sink_input_info>, &round)
            : pa_context_get_source_output_info_list(m_context, onMuteStream<pa_source_output_info>, &round);
    return finishLocked(operation, round.done, deadline);
}

// A connection that is not ready by the deadline is dropped, so the next call starts a fresh one.
bool PulseConnection::connectLocked(Clock::time_point deadline)
{
    if (!beginConnectLocked())
        return false;
    const bool ready = waitUntilLocked([this] { return readyLocked(); }, deadline);
    if (!ready)
        dropContextLocked();
    return ready;
}

// A context that is still connecting counts as live and is reused rather than restarted.
bool PulseConnection::beginConnectLocked()
{
    if (!m_loop)
        return false;
    if (m_context) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED)
            return true;
    }
    dropContextLocked();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quarn");
    if (!m_context)
        return false;
    // The subscribe callback sends playback-stream events to the speaker side and capture-stream
    // events to the microphone side; events of any other kind are ignored.
    pa_context_set_state_callback(m_context, &PulseConnection::onContextState, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t index, void* self) {
            const bool removed = (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
            const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT)
                static_cast<PulseConnection*>(self)->streamChangedLocked(PulseDevice::DefaultSink, index,
                                                                         removed);
            else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT)
                static_cast<PulseConnection*>(self)->streamChangedLocked(PulseDevice::DefaultSource, index,
                                                                         removed);
        },
        this);
    // Never start a sound server: a desktop without one has no sound card for the phone.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContextLocked();
        return false;
    }
    return true;
}

bool PulseConnection::readyLocked() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::dropContextLocked()
{
    if (!m_context)
        return;
    // The callbacks are cleared first so that none can reach this object once the context is gone;
    // pending rounds can never finish, hence forgetRoundsLocked.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    forgetRoundsLocked();
}

// replied refers to the flag that the callback sets. The wait also ends when the server no longer
// runs the operation, for example after an error.
bool PulseConnection::finishLocked(pa_operation* operation, const bool& replied, Clock::time_point deadline)
{
    if (!operation)
        return false;
    waitUntilLocked([&] { return replied || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                    deadline);
    // A cancelled request never calls back, so its reply may live on the caller's stack.
    if (!replied)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return replied;
}

// Expects m_context to be set. pa_threaded_mainloop_wait releases the lock while it sleeps, and
// state changes, replies and the timer wake it. Example: a deadline 100 ms away sets the timer at
// now plus 100000 µs on the loop's clock.
template <typename Done> bool PulseConnection::waitUntilLocked(Done done, Clock::time_point deadline)
{
    const auto alive = [this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED;
    };
    const auto now = Clock::now();
    if (done() || now >= deadline || !alive())
        return done();
    const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    Timeout timeout(m_loop);
    pa_time_event* timer = pa_context_rttime_new(
        m_context, pa_rtclock_now() + static_cast<pa_usec_t>(remaining), onTimeout, &timeout);
    // Without a timer there is no bounded wait, so the current result is returned at once.
    if (!timer)
        return done();
    while (!done() && !timeout.fired && alive())
        pa_threaded_mainloop_wait(m_loop);
    // The timer is freed before the stack Timeout goes away, so onTimeout never touches a dead
    // object.
    pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    return done();
}

PulseConnection::StreamLevel& PulseConnection::level(PulseDevice which)
{
    // Index 0 holds the speaker side and index 1 the microphone side.
    return m_levels[which == PulseDevice::DefaultSink ? 0 : 1];
}

const PulseConnection::StreamLevel& PulseConnection::level(PulseDevice which) const
{
    return m_levels[which == PulseDevice::DefaultSink ? 0 : 1];
}

// The flags change before the request is sent, so a level asked for during the round sets unsent
// again and triggers a later round. If the list request cannot be sent, the round is treated as
// not running.
void PulseConnection::startRoundLocked(StreamLevel& round)
{
    round.busy = true;
    round.unsent = false;
    pa_operation* operation =
        round.device == PulseDevice::DefaultSink
            ? pa_context_get_sink_input_info_list(m_context, onRoundStream<pa_sink_input_info>, &round)
            : pa_context_get_source_output_info_list(m_context, onRoundStream<pa_source_output_info>, &round);
    if (!operation) {
        round.busy = false;
        return;
    }
    pa_operation_unref(operation);
}

// This is how rapid requests collapse into one. Example: while the round for 30000 runs, 31000 and
// then 32000 are asked for; when it ends, one new round sends 32000.
void PulseConnection::roundDoneLocked(StreamLevel& round)
{
    round.busy = false;
    if (round.unsent && readyLocked())
        startRoundLocked(round);
    pa_threaded_mainloop_signal(m_loop, 0);
}

// given is cleared so that streams found on the next connection are all recorded again.
void PulseConnection::forgetRoundsLocked()
{
    // Requests on a lost connection never call back; the level goes again on the next connection.
    for (StreamLevel& round : m_levels) {
        round.busy = false;
        round.unsent = round.level.has_value();
        round.given.clear();
    }
}

// Runs on the loop thread with the lock held. Example: a stream that first got the level at t=0 is
// asked about again on a change at 2 s, but a change at 5 s is ignored, so a mixer setting made
// then stays.
void PulseConnection::streamChangedLocked(PulseDevice which, unsigned int index, bool removed)
{
    StreamLevel& stream = level(which);
    if (removed) {
        stream.given.erase(index);
        return;
    }
    if (!stream.level)
        return;
    const auto given = stream.given.find(index);
    if (given != stream.given.end() && Clock::now() - given->second > kStreamSettling)
        return;
    // The reply goes to a record inside m_levels, which lives as long as the connection, so it is
    // not waited for.
    pa_operation* operation =
        which == PulseDevice::DefaultSink
            ? pa_context_get_sink_input_info(m_context, index, onNewStream<pa_sink_input_info>, &stream)
            : pa_context_get_source_output_info(m_context, index, onNewStream<pa_source_output_info>,
                                                &stream);
    if (operation)
        pa_operation_unref(operation);
}

// Runs on the loop thread. It always signals at the end, so connectLocked and waitUntilLocked see
// each state change.
void PulseConnection::onContextState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        // New streams of this process get the level as they come.
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                              PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
        if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(operation);
        for (StreamLevel& round : connection->m_levels)
            if (round.unsent && !round.busy)
                connection->startRoundLocked(round);
    } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        connection->forgetRoundsLocked();
    }
    pa_threaded_mainloop_signal(connection->m_loop, 0);
}

template <typename Info>
void PulseConnection::onRoundStream(pa_context* context, const Info* info, int endOfList, void* level)
{
    auto& round = *static_cast<StreamLevel*>(level);
    if (endOfList == 0 && info) {
        // emplace keeps an entry that already exists, so the settling window counts from the first
        // time a stream got the level.
        if (round.level && applyLevel(context, *info, *round.level))
            round.given.emplace(info->index, Clock::now());
        return;
    }
    // End of list or an error both end the round.
    round.owner->roundDoneLocked(round);
}

template <typename Info>
void PulseConnection::onNewStream(pa_context* context, const Info* info, int endOfList, void* level)
{
    auto& stream = *static_cast<StreamLevel*>(level);
    if (endOfList != 0 || !info || !stream.level)
        return;
    const auto given = stream.given.find(info->index);
    // A stream that is not yet recorded, for example one whose process property is still missing,
    // is retried on its next change event.
    if (given == stream.given.end()) {
        if (applyLevel(context, *info, *stream.level))
            stream.given.emplace(info->index, Clock::now());
    } else if (pa_cvolume_max(&info->volume) != *stream.level ||
               pa_cvolume_min(&info->volume) != *stream.level) {
        // The level is sent again only when some channel differs from it, for example after stream
        // restore sets 65536. Sending it unconditionally would cause a change event that asks for
        // it again, without end.
        applyLevel(context, *info, *stream.level);
    }
}

#include "audio/PulseConnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

namespace {

const char* deviceName(PulseDevice which)
{
    return which == PulseDevice::DefaultSink ? "@DEFAULT_SINK@" : "@DEFAULT_SOURCE@";
}

void wake(void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void onContextState(pa_context*, void* loop)
{
    wake(loop);
}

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

struct InfoReply
{
    explicit InfoReply(pa_threaded_mainloop* mainLoop) : loop(mainLoop) {}
    pa_threaded_mainloop* loop;
    bool done = false;
    std::optional<PulseDeviceInfo> info;
};

bool isMonitor(const pa_sink_info&)
{
    return false;
}

bool isMonitor(const pa_source_info& info)
{
    return info.monitor_of_sink != PA_INVALID_INDEX;
}

// Called once with the device and once more at the end of the list (or once with an error).
template <typename Info>
void onInfo(pa_context*, const Info* info, int endOfList, void* userdata)
{
    auto* reply = static_cast<InfoReply*>(userdata);
    if (endOfList == 0 && info) {
        PulseDeviceInfo device;
        device.channels = info->volume.channels;
        device.firstChannelVolume = info->volume.channels > 0 ? info->volume.values[0] : 0;
        device.muted = info->mute != 0;
        device.isMonitor = isMonitor(*info);
        reply->info = device;
        return;
    }
    reply->done = true;
    wake(reply->loop);
}

struct SuccessReply
{
    explicit SuccessReply(pa_threaded_mainloop* mainLoop) : loop(mainLoop) {}
    pa_threaded_mainloop* loop;
    bool done = false;
    bool success = false;
};

void onSuccess(pa_context*, int success, void* userdata)
{
    auto* reply = static_cast<SuccessReply*>(userdata);
    reply->success = success != 0;
    reply->done = true;
    wake(reply->loop);
}

} // namespace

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

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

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

std::optional<PulseDeviceInfo> PulseConnection::device(PulseDevice which, Clock::time_point deadline)
{
    Lock lock(m_loop);
    if (!connectLocked(deadline))
        return std::nullopt;
    InfoReply reply(m_loop);
    pa_operation* operation = which == PulseDevice::DefaultSink
        ? pa_context_get_sink_info_by_name(m_context, deviceName(which), onInfo<pa_sink_info>, &reply)
        : pa_context_get_source_info_by_name(m_context, deviceName(which), onInfo<pa_source_info>, &reply);
    if (!finishLocked(operation, reply.done, deadline))
        return std::nullopt;
    return reply.info;
}

bool PulseConnection::setVolume(PulseDevice which, int channels, unsigned int volume, Clock::time_point deadline)
{
    if (channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX) || volume > PA_VOLUME_MAX)
        return false;
    Lock lock(m_loop);
    if (!connectLocked(deadline))
        return false;
    pa_cvolume levels;
    pa_cvolume_set(&levels, static_cast<unsigned>(channels), volume);
    SuccessReply reply(m_loop);
    pa_operation* operation = which == PulseDevice::DefaultSink
        ? pa_context_set_sink_volume_by_name(m_context, deviceName(which), &levels, onSuccess, &reply)
        : pa_context_set_source_volume_by_name(m_context, deviceName(which), &levels, onSuccess, &reply);
    return finishLocked(operation, reply.done, deadline) && reply.success;
}

bool PulseConnection::setMute(PulseDevice which, bool mute, Clock::time_point deadline)
{
    Lock lock(m_loop);
    if (!connectLocked(deadline))
        return false;
    SuccessReply reply(m_loop);
    pa_operation* operation = which == PulseDevice::DefaultSink
        ? pa_context_set_sink_mute_by_name(m_context, deviceName(which), mute, onSuccess, &reply)
        : pa_context_set_source_mute_by_name(m_context, deviceName(which), mute, onSuccess, &reply);
    return finishLocked(operation, reply.done, deadline) && reply.success;
}

bool PulseConnection::connectLocked(Clock::time_point deadline)
{
    if (!m_loop)
        return false;
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    dropContextLocked();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quarn");
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, onContextState, m_loop);
    // Never start a sound server: a desktop without one has no sound card for the phone.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContextLocked();
        return false;
    }
    const bool ready = waitUntilLocked([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
                                       deadline);
    if (!ready)
        dropContextLocked();
    return ready;
}

void PulseConnection::dropContextLocked()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

bool PulseConnection::finishLocked(pa_operation* operation, const bool& replied, Clock::time_point deadline)
{
    if (!operation)
        return false;
    waitUntilLocked([&] { return replied || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, deadline);
    // A cancelled request never calls back, so its reply may live on the caller's stack.
    if (!replied)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return replied;
}

template <typename Done>
bool PulseConnection::waitUntilLocked(Done done, Clock::time_point deadline)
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
    pa_time_event* timer = pa_context_rttime_new(m_context, pa_rtclock_now() + static_cast<pa_usec_t>(remaining),
                                                 onTimeout, &timeout);
    if (!timer)
        return done();
    while (!done() && !timeout.fired && alive())
        pa_threaded_mainloop_wait(m_loop);
    pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    return done();
}

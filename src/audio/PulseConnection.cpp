#include "audio/PulseConnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <string_view>

namespace {

const char* deviceName(PulseDevice which)
{
    return which == PulseDevice::DefaultSink ? "@DEFAULT_SINK@" : "@DEFAULT_SOURCE@";
}

void wake(void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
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
template <typename Info>
void onInfo(pa_context*, const Info* info, int endOfList, void* userdata)
{
    auto* reply = static_cast<InfoReply*>(userdata);
    if (endOfList == 0 && info) {
        PulseDeviceInfo device;
        device.loudestVolume = pa_cvolume_max(&info->volume);
        device.muted = info->mute != 0;
        device.isStandIn = isStandIn(*info);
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
    for (PulseDevice which : {PulseDevice::DefaultSink, PulseDevice::DefaultSource}) {
        request(which).owner = this;
        request(which).device = which;
    }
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
    const VolumeRequest& volume = request(which);
    waitUntilLocked([&] { return !volume.busy && !volume.waiting; }, deadline);
    InfoReply reply(m_loop);
    pa_operation* operation = which == PulseDevice::DefaultSink
        ? pa_context_get_sink_info_by_name(m_context, deviceName(which), onInfo<pa_sink_info>, &reply)
        : pa_context_get_source_info_by_name(m_context, deviceName(which), onInfo<pa_source_info>, &reply);
    if (!finishLocked(operation, reply.done, deadline))
        return std::nullopt;
    return reply.info;
}

void PulseConnection::requestVolume(PulseDevice which, unsigned int volume)
{
    if (volume > PA_VOLUME_MAX)
        return;
    Lock lock(m_loop);
    if (!beginConnectLocked())
        return;
    VolumeRequest& waiting = request(which);
    waiting.waiting = volume;
    // Otherwise the volume goes when the one on its way is set, or when the connection is ready.
    if (!waiting.busy && readyLocked())
        startVolumeLocked(waiting);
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
    if (!beginConnectLocked())
        return false;
    const bool ready = waitUntilLocked([this] { return readyLocked(); }, deadline);
    if (!ready)
        dropContextLocked();
    return ready;
}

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
    pa_context_set_state_callback(m_context, &PulseConnection::onContextState, this);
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
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    forgetVolumesLocked();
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

PulseConnection::VolumeRequest& PulseConnection::request(PulseDevice which)
{
    return m_requests[which == PulseDevice::DefaultSink ? 0 : 1];
}

void PulseConnection::startVolumeLocked(VolumeRequest& volume)
{
    volume.busy = true;
    volume.setSent = false;
    volume.sending = *volume.waiting;
    volume.waiting.reset();
    // The device's own channel volumes first: the new volume is scaled onto them.
    pa_operation* operation = volume.device == PulseDevice::DefaultSink
        ? pa_context_get_sink_info_by_name(m_context, deviceName(volume.device), onVolumeInfo<pa_sink_info>, &volume)
        : pa_context_get_source_info_by_name(m_context, deviceName(volume.device), onVolumeInfo<pa_source_info>, &volume);
    if (!operation) {
        volumeDoneLocked(volume);
        return;
    }
    pa_operation_unref(operation);
}

void PulseConnection::sendVolumeLocked(VolumeRequest& volume, const char* name, const pa_cvolume& current)
{
    pa_cvolume levels = current;
    if (pa_cvolume_max(&levels) > PA_VOLUME_MUTED) {
        volume.balanceOf = name;
        volume.balance.assign(levels.values, levels.values + levels.channels);
    } else if (volume.balanceOf == name && volume.balance.size() == levels.channels) {
        // Silenced by the phone's own mute: the balance it had comes back with the volume.
        std::copy(volume.balance.begin(), volume.balance.end(), levels.values);
    }
    pa_cvolume_scale(&levels, volume.sending);
    pa_operation* operation = volume.device == PulseDevice::DefaultSink
        ? pa_context_set_sink_volume_by_name(m_context, deviceName(volume.device), &levels, onVolumeSet, &volume)
        : pa_context_set_source_volume_by_name(m_context, deviceName(volume.device), &levels, onVolumeSet, &volume);
    if (!operation)
        return;
    volume.setSent = true;
    pa_operation_unref(operation);
}

void PulseConnection::volumeDoneLocked(VolumeRequest& volume)
{
    volume.busy = false;
    if (volume.waiting && readyLocked())
        startVolumeLocked(volume);
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::forgetVolumesLocked()
{
    // Requests on a lost connection never call back; the next volume asked for goes on a new one.
    for (VolumeRequest& volume : m_requests) {
        volume.busy = false;
        volume.waiting.reset();
    }
}

void PulseConnection::onContextState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        for (VolumeRequest& volume : connection->m_requests)
            if (volume.waiting && !volume.busy)
                connection->startVolumeLocked(volume);
    } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        connection->forgetVolumesLocked();
    }
    pa_threaded_mainloop_signal(connection->m_loop, 0);
}

template <typename Info>
void PulseConnection::onVolumeInfo(pa_context*, const Info* info, int endOfList, void* request)
{
    auto& volume = *static_cast<VolumeRequest*>(request);
    // A stand-in is no sound card: its volume is not the phone's to set.
    if (endOfList == 0 && info) {
        if (!isStandIn(*info))
            volume.owner->sendVolumeLocked(volume, info->name, info->volume);
        return;
    }
    if (!volume.setSent)
        volume.owner->volumeDoneLocked(volume);
}

void PulseConnection::onVolumeSet(pa_context*, int, void* request)
{
    auto& volume = *static_cast<VolumeRequest*>(request);
    volume.owner->volumeDoneLocked(volume);
}

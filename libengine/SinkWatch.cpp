/*
 * Follows the sound server's default sink on libpulse's threaded main loop. start builds the loop
 * and context; onState subscribes to sink and server events once the context is ready. That
 * readiness and every later event read the default sink afresh, and its facts set m_needed through
 * EchoNeed. The flag is atomic because libpulse's thread writes it while the worker reads it; it
 * is reset to true at start and whenever the connection fails or ends.
 */
#include "SinkWatch.h"

#include "EchoNeed.h"

#include <pulse/pulseaudio.h>

#include <string>

namespace {

std::string property(const pa_proplist* properties, const char* key)
{
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? std::string(value) : std::string();
}

} // namespace

SinkWatch::~SinkWatch()
{
    stop();
}

void SinkWatch::start()
{
    stop();
    // Until the server's first answer, the canceller is taken as needed.
    m_needed = true;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "quarn-engine");
    if (!m_context) {
        stop();
        return;
    }
    pa_context_set_state_callback(m_context, &SinkWatch::onState, this);
    // The name is the new thread's own: set on a running loop it would rename the caller.
    pa_threaded_mainloop_set_name(m_loop, "quarn-sink");
    // The desktop's server only: none is started for the engine.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0)
        stop();
}

void SinkWatch::stop()
{
    // The loop's thread stops before the context is touched, so no callback runs while the
    // callbacks are cleared and the context is released.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void SinkWatch::onState(pa_context* context, void* self)
{
    auto* watch = static_cast<SinkWatch*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
                // Any event in the subscribed classes, whatever its kind or index, leads to a full
                // read of the default sink.
                static_cast<SinkWatch*>(self)->readDefaultSink();
            },
            self);
        // A sink's change covers a port switched (headphones plugged in); the server's, a new default.
        pa_operation* subscribed = pa_context_subscribe(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr);
        if (subscribed)
            pa_operation_unref(subscribed);
        watch->readDefaultSink();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // A lost server turns the canceller back on; nothing reconnects until start is called
        // again.
        watch->m_needed = true;
        break;
    default:
        break;
    }
}

void SinkWatch::readDefaultSink()
{
    // "@DEFAULT_SINK@" names whatever sink is the server's default when the query runs.
    pa_operation* read = pa_context_get_sink_info_by_name(
        m_context, "@DEFAULT_SINK@",
        [](pa_context*, const pa_sink_info* info, int endOfList, void* self) {
            // The callback runs once more with endOfList set; only the call that carries a sink is
            // used.
            if (endOfList != 0 || !info)
                return;
            // Nothing may unwind through libpulse's C frames: without an answer the last one holds.
            try {
                SinkFacts sink;
                sink.name = info->name ? info->name : "";
                sink.driver = info->driver ? info->driver : "";
                sink.factory = property(info->proplist, "factory.name");
                sink.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
                sink.activePortType = info->active_port ? static_cast<int>(info->active_port->type) : 0;
                static_cast<SinkWatch*>(self)->m_needed = ::echoCancellerNeeded(sink);
            } catch (...) {
            }
        },
        this);
    if (read)
        pa_operation_unref(read);
}

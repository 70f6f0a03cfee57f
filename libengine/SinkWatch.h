#pragma once

#include <atomic>

struct pa_context;
struct pa_threaded_mainloop;

// The desktop's default sink, where liblinphone plays a call, followed on the sound server
// (PulseAudio, or PipeWire's PulseAudio service) while the engine runs: whether it needs the echo
// canceller (EchoNeed), read again whenever a sink or the server's default changes. The answers
// arrive on libpulse's own thread, which sleeps on the server's socket; the worker only reads the
// result. Without a server (or before its first answer) the canceller stays on.
class SinkWatch
{
public:
    SinkWatch() = default;
    ~SinkWatch();
    SinkWatch(const SinkWatch&) = delete;
    SinkWatch& operator=(const SinkWatch&) = delete;

    // Connects and starts following; nothing happens when no server can be reached.
    void start();
    void stop();

    bool echoCancellerNeeded() const { return m_needed.load(); }

private:
    static void onState(pa_context* context, void* self);
    void readDefaultSink();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_needed{true};
};

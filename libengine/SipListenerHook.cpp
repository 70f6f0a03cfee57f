#include "SipListenerHook.h"

#include "Engine.h"

#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>

#include <strings.h>

namespace {

// liblinphone's listener: its request handler and context, and the provider it listens to.
struct Wrapped
{
    std::mutex mutex;
    void (*handler)(void*, const belle_sip_request_event_t*) = nullptr;
    void (*responseHandler)(void*, const belle_sip_response_event_t*) = nullptr;
    void* context = nullptr;
    belle_sip_listener_t* listener = nullptr;
    belle_sip_provider_t* provider = nullptr;
};

Wrapped& wrapped()
{
    static Wrapped* instance = new Wrapped;  // may be used while the process exits
    return *instance;
}

void filterRequest(void* context, const belle_sip_request_event_t* event)
{
    void (*handler)(void*, const belle_sip_request_event_t*) = nullptr;
    belle_sip_provider_t* provider = nullptr;
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        handler = w.handler;
        if (context == w.context)
            provider = w.provider;
    }
    belle_sip_request_t* request = belle_sip_request_event_get_request(event);
    if (provider && belle_sip_request_event_get_dialog(event) &&
        std::strcmp(belle_sip_request_get_method(request), "REFER") == 0) {
        Engine::instance().referReceived(provider, request);
        return;
    }
    handler(context, event);
}

void filterResponse(void* context, const belle_sip_response_event_t* event)
{
    void (*handler)(void*, const belle_sip_response_event_t*) = nullptr;
    bool ours = false;
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        handler = w.responseHandler;
        ours = context == w.context;
    }
    if (ours)
        Engine::instance().responseReceived(belle_sip_response_event_get_response(event));
    handler(context, event);
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

bool SipListenerHook::setUdpKeepAlive(int ms)
{
    belle_sip_provider_t* provider = nullptr;
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        provider = w.provider;
    }
    if (!provider)
        return false;
    for (const bctbx_list_t* it = belle_sip_provider_get_listening_points(provider); it; it = bctbx_list_next(it)) {
        auto* point = static_cast<belle_sip_listening_point_t*>(bctbx_list_get_data(it));
        if (strcasecmp(belle_sip_listening_point_get_transport(point), "udp") == 0)
            belle_sip_listening_point_set_keep_alive(point, ms);
    }
    return true;
}

extern "C" {

// liblinphone makes one listener, for all its SIP traffic, when its core starts.
__attribute__((visibility("default"))) belle_sip_listener_t* belle_sip_listener_create_from_callbacks(const belle_sip_listener_callbacks_t* callbacks,
                                                               void* context)
{
    static const auto create = next<belle_sip_listener_t* (*)(const belle_sip_listener_callbacks_t*, void*)>(
        "belle_sip_listener_create_from_callbacks");
    if (!callbacks->process_request_event)
        return create(callbacks, context);
    belle_sip_listener_callbacks_t filtered = *callbacks;
    filtered.process_request_event = &filterRequest;
    if (callbacks->process_response_event)
        filtered.process_response_event = &filterResponse;
    belle_sip_listener_t* listener = create(&filtered, context);
    Wrapped& w = wrapped();
    std::lock_guard lock(w.mutex);
    w.handler = callbacks->process_request_event;
    w.responseHandler = callbacks->process_response_event;
    w.context = context;
    w.listener = listener;
    w.provider = nullptr;
    return listener;
}

__attribute__((visibility("default"))) void belle_sip_provider_add_sip_listener(belle_sip_provider_t* provider, belle_sip_listener_t* listener)
{
    static const auto add =
        next<void (*)(belle_sip_provider_t*, belle_sip_listener_t*)>("belle_sip_provider_add_sip_listener");
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        if (listener == w.listener)
            w.provider = provider;
    }
    add(provider, listener);
}

} // extern "C"

#include "ReferGuard.h"

#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>

#include <linphone/core.h>

namespace {

// Far longer than any address a person transfers a call to; beyond it the target is refused
// before anything is built from it.
constexpr std::size_t LongestTarget = 512;

bool plainTransport(const char* transport)
{
    return !transport || strcasecmp(transport, "udp") == 0 || strcasecmp(transport, "tcp") == 0;
}

int verdict(belle_sip_header_t* header)
{
    if (!header || !BELLE_SIP_OBJECT_IS_INSTANCE_OF(header, belle_sip_header_refer_to_t))
        return 400;  // missing, empty or not an address: belle-sip kept it as text
    auto* address = BELLE_SIP_HEADER_ADDRESS(header);
    belle_sip_uri_t* uri = belle_sip_header_address_get_uri(address);
    if (!uri)
        return belle_sip_header_address_get_absolute_uri(address) ? 403 : 400;
    if (belle_sip_uri_is_secure(uri) || !plainTransport(belle_sip_uri_get_transport_param(uri)))
        return 488;
    const char* host = belle_sip_uri_get_host(uri);
    if (!host || !*host)
        return 400;
    if (std::strchr(host, ':'))
        return 488;  // an IPv6 address: the engine's SIP runs on IPv4 only
    char* text = belle_sip_object_to_string(uri);
    const bool tooLong = !text || std::strlen(text) > LongestTarget;
    LinphoneAddress* parsed = tooLong ? nullptr : linphone_address_new(text);
    belle_sip_free(text);
    if (!parsed)
        return 400;
    linphone_address_unref(parsed);
    return 0;
}

// liblinphone's listener: its request handler and context, and the provider it listens to.
struct Wrapped
{
    std::mutex mutex;
    void (*handler)(void*, const belle_sip_request_event_t*) = nullptr;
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
        if (const int status = ReferGuard::refusal(request)) {
            belle_sip_server_transaction_t* transaction = belle_sip_provider_create_server_transaction(provider, request);
            belle_sip_server_transaction_send_response(transaction, belle_sip_response_create_from_request(request, status));
            return;
        }
    }
    handler(context, event);
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

int ReferGuard::refusal(belle_sip_request_t* refer)
{
    belle_sip_header_t* header = belle_sip_message_get_header(BELLE_SIP_MESSAGE(refer), "Refer-To");
    return verdict(header);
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
    belle_sip_listener_t* listener = create(&filtered, context);
    Wrapped& w = wrapped();
    std::lock_guard lock(w.mutex);
    w.handler = callbacks->process_request_event;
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

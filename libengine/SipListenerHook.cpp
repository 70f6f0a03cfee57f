/*
 * Interposes on belle-sip functions so that every parsed message keeps the address it came from
 * and liblinphone's listener is wrapped. belle_sip_channel_parse_stream marks the channel being
 * read on this thread, and belle_sip_message_parse_raw tags each message parsed meanwhile with
 * that channel's peer. filterRequest uses the provider recorded in
 * belle_sip_provider_add_sip_listener and asks RequestFilter whether to refuse a request before
 * liblinphone's handler sees it. The shared Wrapped record, guarded by its mutex, holds
 * liblinphone's handlers, context, listener and provider; a weak reference clears the provider
 * when belle-sip destroys it.
 */
#include "SipListenerHook.h"

#include "Engine.h"
#include "RequestFilter.h"
#include "ServiceSources.h"

#include <bctoolbox/port.h>

#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>

#include <netdb.h>
#include <strings.h>

// belle-sip's channel (a socket's conversation with one peer): in none of its headers.
struct belle_sip_channel;
// Declared here to read the peer address of the channel that a message came in on.
extern "C" const struct addrinfo* belle_sip_channel_get_peer(belle_sip_channel* channel);

namespace {

// The name under which a message read from a socket keeps the numeric address it came from.
constexpr const char* SourceKey = "quarn-source";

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
    static Wrapped* instance = new Wrapped; // may be used while the process exits
    return *instance;
}

// The provider goes with its core: nothing may reach it afterwards.
void providerGone(void*, belle_sip_object_t* provider)
{
    Wrapped& w = wrapped();
    std::lock_guard lock(w.mutex);
    // Only the recorded provider is forgotten; a weak reference left on an older provider changes
    // nothing.
    if (BELLE_SIP_OBJECT(w.provider) == provider)
        w.provider = nullptr;
}

ServiceSources& serviceSources()
{
    static ServiceSources* instance = new ServiceSources;
    return *instance;
}

belle_sip_stack_t* runningStack()
{
    Wrapped& w = wrapped();
    std::lock_guard lock(w.mutex);
    // Null once the provider is gone; ServiceSources then only stores the hosts.
    return w.provider ? belle_sip_provider_get_sip_stack(w.provider) : nullptr;
}

// The channel whose bytes belle-sip is reading into messages on this thread, if any.
thread_local belle_sip_channel* readingChannel = nullptr;

void noteSource(belle_sip_message_t* message, belle_sip_channel* channel)
{
    const addrinfo* peer = belle_sip_channel_get_peer(channel);
    char ip[64] = {};
    int port = 0;
    if (peer && bctbx_addrinfo_to_ip_address(peer, ip, sizeof ip, &port) == 0)
        belle_sip_object_data_set(BELLE_SIP_OBJECT(message), SourceKey, belle_sip_strdup(ip), belle_sip_free);
}

bool fromService(belle_sip_request_t* request)
{
    const auto* source =
        static_cast<const char*>(belle_sip_object_data_get(BELLE_SIP_OBJECT(request), SourceKey));
    // A message with no recorded source, one not parsed during a channel read, never counts as
    // coming from the service.
    return source && serviceSources().trusted(source);
}

void answer(belle_sip_provider_t* provider, belle_sip_request_t* request, int status)
{
    if (std::strcmp(belle_sip_request_get_method(request), "ACK") == 0)
        return; // an ACK gets no answer: it is dropped
    // The answer goes out through a server transaction created here for this request.
    belle_sip_response_t* response = belle_sip_response_create_from_request(request, status);
    if (status == 405)
        belle_sip_message_add_header(BELLE_SIP_MESSAGE(response),
                                     belle_sip_header_create("Allow", RequestFilter::AllowedMethods));
    belle_sip_server_transaction_t* transaction =
        belle_sip_provider_create_server_transaction(provider, request);
    belle_sip_server_transaction_send_response(transaction, response);
}

void filterRequest(void* context, const belle_sip_request_event_t* event)
{
    void (*handler)(void*, const belle_sip_request_event_t*) = nullptr;
    belle_sip_provider_t* provider = nullptr;
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        handler = w.handler;
        // Filtering applies only to the recorded listener's context and only once its provider is
        // known; otherwise the request goes straight to the saved handler.
        if (context == w.context)
            provider = w.provider;
    }
    belle_sip_request_t* request = belle_sip_request_event_get_request(event);
    if (provider) {
        const bool inDialog = belle_sip_request_event_get_dialog(event) != nullptr;
        // A nonzero status is a refusal: it is answered here and liblinphone's handler never runs.
        if (const int status = RequestFilter::refusal(request, inDialog, fromService(request))) {
            answer(provider, request, status);
            return;
        }
        // A far end's transfer request is the user's to decide: the engine refuses it or holds it.
        if (inDialog && std::strcmp(belle_sip_request_get_method(request), "REFER") == 0) {
            Engine::instance().referReceived(provider, request);
            return;
        }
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
        // Responses for the recorded context reach the engine first, before liblinphone's handler.
        ours = context == w.context;
    }
    if (ours)
        Engine::instance().responseReceived(belle_sip_response_event_get_response(event));
    handler(context, event);
}

template <typename Function> Function next(const char* name)
{
    // RTLD_NEXT finds the same symbol in the libraries searched after this one, which here is
    // belle-sip's own function.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void SipListenerHook::trustServiceHosts(std::vector<std::string> hosts)
{
    serviceSources().trust(runningStack(), std::move(hosts));
}

void SipListenerHook::resolveServiceHostsAgain()
{
    serviceSources().resolveAgain(runningStack());
}

bool SipListenerHook::setUdpKeepAlive(int ms)
{
    belle_sip_provider_t* provider = nullptr;
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        provider = w.provider;
    }
    // False until a listener has been added to a provider.
    if (!provider)
        return false;
    for (const bctbx_list_t* it = belle_sip_provider_get_listening_points(provider); it;
         it = bctbx_list_next(it)) {
        auto* point = static_cast<belle_sip_listening_point_t*>(bctbx_list_get_data(it));
        // Only UDP points change; other transports keep their intervals.
        if (strcasecmp(belle_sip_listening_point_get_transport(point), "udp") == 0)
            belle_sip_listening_point_set_keep_alive(point, ms);
    }
    return true;
}

extern "C" {

// liblinphone makes one listener, for all its SIP traffic, when its core starts.
__attribute__((visibility("default"))) belle_sip_listener_t*
belle_sip_listener_create_from_callbacks(const belle_sip_listener_callbacks_t* callbacks, void* context)
{
    static const auto create = next<belle_sip_listener_t* (*)(const belle_sip_listener_callbacks_t*, void*)>(
        "belle_sip_listener_create_from_callbacks");
    // A listener without a request handler is created unchanged and is not recorded.
    if (!callbacks->process_request_event)
        return create(callbacks, context);
    belle_sip_listener_callbacks_t filtered = *callbacks;
    filtered.process_request_event = &filterRequest;
    // The response handler is replaced only when one exists, because filterResponse calls the
    // saved one without checking it.
    if (callbacks->process_response_event)
        filtered.process_response_event = &filterResponse;
    belle_sip_listener_t* listener = create(&filtered, context);
    Wrapped& w = wrapped();
    std::lock_guard lock(w.mutex);
    w.handler = callbacks->process_request_event;
    w.responseHandler = callbacks->process_response_event;
    w.context = context;
    w.listener = listener;
    // A new listener starts over: its provider is learned again in
    // belle_sip_provider_add_sip_listener.
    w.provider = nullptr;
    return listener;
}

__attribute__((visibility("default"))) void
belle_sip_provider_add_sip_listener(belle_sip_provider_t* provider, belle_sip_listener_t* listener)
{
    static const auto add =
        next<void (*)(belle_sip_provider_t*, belle_sip_listener_t*)>("belle_sip_provider_add_sip_listener");
    {
        Wrapped& w = wrapped();
        std::lock_guard lock(w.mutex);
        // Only the recorded listener's provider is kept, and the weak reference is taken once for
        // each new provider.
        if (listener == w.listener && provider != w.provider) {
            w.provider = provider;
            belle_sip_object_weak_ref(provider, &providerGone, nullptr);
        }
    }
    add(provider, listener);
}

// belle-sip reads what a socket brought: the channel is known here and nowhere after.
__attribute__((visibility("default"))) void belle_sip_channel_parse_stream(belle_sip_channel* channel,
                                                                           int endOfStream)
{
    static const auto parse = next<void (*)(belle_sip_channel*, int)>("belle_sip_channel_parse_stream");
    // The previous channel is restored afterwards, so a nested parse on the same thread leaves the
    // outer one marked.
    belle_sip_channel* outer = readingChannel;
    readingChannel = channel;
    parse(channel, endOfStream);
    readingChannel = outer;
}

// Each message read from the channel: it keeps the address of the channel's peer.
__attribute__((visibility("default"))) belle_sip_message_t*
belle_sip_message_parse_raw(const char* buffer, size_t length, size_t* used)
{
    static const auto parse =
        next<belle_sip_message_t* (*)(const char*, size_t, size_t*)>("belle_sip_message_parse_raw");
    belle_sip_message_t* message = parse(buffer, length, used);
    // Messages parsed outside a channel read get no source.
    if (message && readingChannel)
        noteSource(message, readingChannel);
    return message;
}

} // extern "C"

#include "Engine.h"

#include "DefaultRoute.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include <linphone/factory.h>
#include <linphone/logging.h>

#include <bctoolbox/logging.h>

using namespace std::chrono_literals;

namespace {

// How often the worker looks at the network and lets liblinphone do its timers and I/O.
constexpr auto BusyTick = 20ms;   // a call exists: media and signalling need quick turns
constexpr auto IdleTick = 50ms;   // registered and waiting
constexpr auto RouteCheckPeriod = 500ms;
// How long a conference waits for its calls' pending re-INVITEs before it goes ahead.
constexpr auto ConferenceSettleTime = 5s;
// How long a hold, retrieve, transfer or hang-up waits for a re-INVITE under way before it is tried
// regardless.
constexpr auto ActionSettleTime = 5s;
// How far apart digits go out: a telephone event lasts 100 ms and its end is repeated three times,
// and a digit sent before the previous one ended would replace it on the wire.
constexpr auto DtmfSpacing = 200ms;
// Time given at shutdown for BYEs and the un-REGISTER to be answered before the core stops; after
// it the network is declared gone so that liblinphone does not wait for an absent registrar.
constexpr auto FarewellTime = 500ms;

// Registration results for which SIP gave no status of its own.
constexpr int StatusOk = 200;
constexpr int StatusNoAnswer = 408;
constexpr int StatusUnavailable = 503;

std::string privateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarn-engine-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return {};
    return buffer.data();
}

// A liblinphone address from a text the phone passed; a bare host gets the "sip:" scheme.
LinphoneAddress* parseAddress(const std::string& text)
{
    if (text.empty())
        return nullptr;
    std::string uri = text;
    if (uri.rfind("sip:", 0) != 0 && uri.rfind("sips:", 0) != 0)
        uri = "sip:" + uri;
    return linphone_factory_create_address(linphone_factory_get(), uri.c_str());
}

// The address REGISTER and calls are sent to: the host (and port) of `where`, no user part, with
// the transport the phone asked for.
LinphoneAddress* serverAddress(const std::string& where, bool udp)
{
    LinphoneAddress* address = parseAddress(where);
    if (!address)
        return nullptr;
    linphone_address_set_username(address, nullptr);
    linphone_address_set_display_name(address, nullptr);
    linphone_address_set_transport(address, udp ? LinphoneTransportUdp : LinphoneTransportTcp);
    return address;
}

} // namespace

Engine& Engine::instance()
{
    // Never destroyed: the worker thread may outlive static destruction when the phone exits
    // without shutting the engine down.
    static Engine* engine = new Engine;
    return *engine;
}

bool Engine::run(const std::function<void()>& work)
{
    if (std::this_thread::get_id() == m_workerId.load()) {
        if (!m_core)
            return false;
        // Called back into from inside liblinphone: the core must stay as it is meanwhile.
        const bool outer = m_insideCallback;
        m_insideCallback = true;
        work();
        m_insideCallback = outer;
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable() || m_stopRequested)
            return false;
        m_commands.push_back([this, &work, done] {
            try {
                if (m_core)
                    work();
            } catch (...) {
                // Out of memory inside a command: the command is lost, the worker and its caller go on.
            }
            done->set_value();
        });
    }
    m_wake.notify_all();
    finished.wait();
    return true;
}

void Engine::init(int maxCalls, int sipPort)
{
    if (std::this_thread::get_id() == m_workerId.load())
        return;  // a restart from inside a callback would wait for itself
    std::unique_lock lock(m_mutex);
    stopThread(lock);
    m_startFailed = true;

    const std::string folder = privateFolder();
    if (folder.empty()) {
        lock.unlock();
        reportStartFailure();
        return;
    }
    std::promise<bool> started;
    auto result = started.get_future();
    m_stopRequested = false;
    try {
        m_thread = std::thread(&Engine::threadMain, this, maxCalls, sipPort, folder,
                               [&started](bool ok) { started.set_value(ok); });
    } catch (const std::system_error&) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        lock.unlock();
        reportStartFailure();
        return;
    }
    lock.unlock();
    const bool ok = result.get();
    lock.lock();
    if (!ok) {
        stopThread(lock);
        lock.unlock();
        reportStartFailure();
        return;
    }
    m_startFailed = false;
}

void Engine::reportStartFailure()
{
    // Without an engine there is no registration: the phone hears so instead of waiting for one.
    if (auto callback = callbacks.regState.load())
        callback(0, StatusUnavailable);
}

void Engine::shutdown()
{
    if (std::this_thread::get_id() == m_workerId.load()) {
        // Asked from inside a callback: the worker stops once the callback returns; the next
        // start or shutdown collects the thread.
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        return;
    }
    std::unique_lock lock(m_mutex);
    stopThread(lock);
}

void Engine::stopThread(std::unique_lock<std::mutex>& lock)
{
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    m_wake.notify_all();
    std::thread worker = std::move(m_thread);
    lock.unlock();
    worker.join();
    lock.lock();
    m_stopRequested = false;
}

void Engine::threadMain(int maxCalls, int sipPort, std::string folder, std::function<void(bool)> started)
{
    m_workerId = std::this_thread::get_id();
    const bool ok = createCore(maxCalls, sipPort, folder);
    started(ok);
    if (!ok) {
        removeFolder();
        m_workerId = std::thread::id();
        return;
    }
    for (;;) {
        std::deque<std::function<void()>> commands;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, m_calls.empty() ? IdleTick : BusyTick,
                            [this] { return !m_commands.empty() || m_stopRequested; });
            commands.swap(m_commands);
            stopping = m_stopRequested;
        }
        for (auto& command : commands)
            command();
        if (stopping)
            break;
        if (!m_core)
            continue;
        linphone_core_iterate(m_core);
        runPendingActions();
        sendQueuedDtmf();
        joinConference();
        watchNetwork();
    }
    if (m_core)
        destroyCore(true);
    else
        removeFolder();
    m_workerId = std::thread::id();
}

void Engine::removeFolder()
{
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
    m_folder.clear();
}

bool Engine::createCore(int maxCalls, int sipPort, const std::string& folder)
{
    m_folder = folder;
    m_maxCalls = maxCalls;
    m_sipPort = sipPort;
    LinphoneFactory* factory = linphone_factory_get();

    // liblinphone's own logs go to a file in the private folder, never to the terminal: every
    // handler installed so far (standard output among them) is removed and a file handler added.
    LinphoneLoggingService* logging = linphone_logging_service_get();
    linphone_logging_service_set_log_level(logging, LinphoneLogLevelWarning);
    bctbx_list_t* handlers = bctbx_list_copy(bctbx_get_log_handlers());
    for (bctbx_list_t* it = handlers; it; it = bctbx_list_next(it))
        bctbx_remove_log_handler(static_cast<bctbx_log_handler_t*>(bctbx_list_get_data(it)));
    bctbx_list_free(handlers);
    m_logHandler = bctbx_create_file_log_handler(0, folder.c_str(), "engine.log");
    if (m_logHandler)
        bctbx_add_log_handler(m_logHandler);

    // The factory wants folder names that end with a slash.
    const std::string dir = folder + "/";
    linphone_factory_set_config_dir(factory, dir.c_str());
    linphone_factory_set_data_dir(factory, dir.c_str());
    linphone_factory_set_download_dir(factory, dir.c_str());

    // Built from text, so nothing is read from or written to the user's configuration. liblinphone's
    // own network monitor would call a loopback-only host offline and drop the registration; the
    // engine watches the default route itself instead.
    const std::string configText = "[sip]\n"
                                   "auto_net_state_mon=0\n"
                                   "use_ipv6=0\n"
                                   "sip_random_port=0\n"
                                   "keepalive_period=" +
                                   std::to_string(m_keepAliveMs > 0 ? m_keepAliveMs : 30000) +
                                   "\n"
                                   "[video]\n"
                                   "capture=0\n"
                                   "display=0\n"
                                   "automatically_initiate=0\n"
                                   "automatically_accept=0\n"
                                   "[storage]\n"
                                   "uri=" +
                                   folder + "/calls.db\n" + "[misc]\n" + "max_calls=" +
                                   std::to_string(maxCalls > 0 ? maxCalls : 5) + "\n";
    LinphoneConfig* config = linphone_factory_create_config_from_string(factory, configText.c_str());
    m_core = linphone_factory_create_core_with_config_3(factory, config, nullptr);
    linphone_config_unref(config);
    if (!m_core)
        return false;

    LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_account_registration_state_changed(cbs, &Engine::onAccountRegistration);
    linphone_core_cbs_set_call_state_changed(cbs, &Engine::onCallState);
    linphone_core_cbs_set_dtmf_received(cbs, &Engine::onDtmf);
    linphone_core_add_callbacks(m_core, cbs);
    linphone_core_cbs_unref(cbs);

    linphone_core_enable_video_capture(m_core, FALSE);
    linphone_core_enable_video_display(m_core, FALSE);
    linphone_core_set_user_agent(m_core, "Quarn", PROJECT_VERSION_TEXT);
    // The phone decides which call is held: a new or resumed call must not pause the others.
    linphone_core_set_media_resource_mode(m_core, LinphoneSharedMediaResources);
    linphone_core_set_use_rfc2833_for_dtmf(m_core, TRUE);
    linphone_core_set_use_info_for_dtmf(m_core, FALSE);
    linphone_core_set_ring(m_core, nullptr);  // the phone rings itself
    if (maxCalls > 0)
        linphone_core_set_max_calls(m_core, maxCalls);

    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    const int port = sipPort > 0 ? sipPort : LC_SIP_TRANSPORT_RANDOM;
    linphone_transports_set_udp_port(transports, port);
    linphone_transports_set_tcp_port(transports, port);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_dtls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(m_core, transports);
    linphone_transports_unref(transports);

    if (linphone_core_start(m_core) != 0) {
        linphone_core_unref(m_core);
        m_core = nullptr;
        return false;
    }
    linphone_core_enable_keep_alive(m_core, m_keepAliveMs > 0 ? TRUE : FALSE);
    m_networkUp = DefaultRoute::exists();
    linphone_core_set_network_reachable(m_core, m_networkUp ? TRUE : FALSE);
    m_nextRouteCheck = std::chrono::steady_clock::now() + RouteCheckPeriod;
    applyCodecOrder();
    return true;
}

void Engine::destroyCore(bool withFolder)
{
    if (linphone_core_get_conference(m_core))
        linphone_core_terminate_conference(m_core);
    linphone_core_terminate_all_calls(m_core);
    for (auto& [id, account] : m_accounts) {
        LinphoneAccountParams* params = linphone_account_params_clone(linphone_account_get_params(account));
        linphone_account_params_set_register_enabled(params, FALSE);
        linphone_account_set_params(account, params);
        linphone_account_params_unref(params);
    }
    // Let the BYEs and the un-REGISTER go out, briefly: an absent registrar must not hold us up.
    const auto deadline = std::chrono::steady_clock::now() + FarewellTime;
    while (std::chrono::steady_clock::now() < deadline) {
        linphone_core_iterate(m_core);
        const bool unregistered = std::all_of(m_accounts.begin(), m_accounts.end(), [](const auto& entry) {
            const LinphoneRegistrationState state = linphone_account_get_state(entry.second);
            return state != LinphoneRegistrationProgress && state != LinphoneRegistrationOk;
        });
        if (m_calls.empty() && unregistered)
            break;
        std::this_thread::sleep_for(BusyTick);
    }
    linphone_core_set_network_reachable(m_core, FALSE);
    for (auto& [id, account] : m_accounts)
        linphone_account_unref(account);
    m_accounts.clear();
    linphone_core_stop(m_core);
    for (auto& [id, record] : m_calls)
        linphone_call_unref(record.call);
    m_calls.clear();
    m_pendingActions.clear();
    m_conferencePending = false;
    linphone_core_unref(m_core);
    m_core = nullptr;
    if (m_logHandler)
        bctbx_remove_log_handler(m_logHandler);
    m_logHandler = nullptr;
    if (withFolder)
        removeFolder();
}

void Engine::watchNetwork()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextRouteCheck)
        return;
    m_nextRouteCheck = now + RouteCheckPeriod;
    const bool up = DefaultRoute::exists();
    if (up == m_networkUp)
        return;
    m_networkUp = up;
    linphone_core_set_network_reachable(m_core, up ? TRUE : FALSE);
    // liblinphone drops the registration quietly when the network goes; the phone hears of it.
    if (!up && !m_accounts.empty()) {
        if (auto callback = callbacks.regState.load())
            callback(0, StatusUnavailable);
    }
}

int Engine::registerAccount(const AccountSettings& settings)
{
    int accountId = -1;
    const bool running = run([&] {
        LinphoneFactory* factory = linphone_factory_get();
        LinphoneAddress* identity = parseAddress(settings.identity);
        // REGISTER goes to the server address, not to an outbound route: with a proxy, the proxy
        // is the server address and the identity keeps the registrar's domain.
        const std::string& target = settings.proxy.empty() ? settings.registrar : settings.proxy;
        LinphoneAddress* server = serverAddress(target.empty() ? settings.identity : target, settings.udp);
        if (!identity || !server) {
            if (identity)
                linphone_address_unref(identity);
            if (server)
                linphone_address_unref(server);
            if (auto callback = callbacks.regState.load())
                callback(0, 400);
            return;
        }

        // liblinphone takes the keep-alive interval only when its core starts: a new interval
        // restarts the SIP stack, unless a call is up or liblinphone itself is calling us (then the
        // old interval stays until the next start).
        const int keepAliveMs = AccountSettings::keepAliveSeconds(settings.keepAlive) * 1000;
        if (keepAliveMs != m_keepAliveMs && m_calls.empty() && !m_insideCallback) {
            m_keepAliveMs = keepAliveMs;
            const std::string folder = m_folder;
            destroyCore(false);
            if (!createCore(m_maxCalls, m_sipPort, folder)) {
                linphone_address_unref(identity);
                linphone_address_unref(server);
                return;
            }
        }

        // One account at a time: a new registration replaces the previous one.
        for (auto& [id, account] : m_accounts) {
            linphone_core_remove_account(m_core, account);
            linphone_account_unref(account);
        }
        m_accounts.clear();
        linphone_core_clear_all_auth_info(m_core);

        const char* realm = settings.realm.empty() || settings.realm == "*" ? nullptr : settings.realm.c_str();
        LinphoneAuthInfo* auth = linphone_factory_create_auth_info(factory, settings.user.c_str(), nullptr,
                                                                   settings.password.c_str(), nullptr, realm, nullptr);
        linphone_core_add_auth_info(m_core, auth);
        linphone_auth_info_unref(auth);

        if (const int first = AccountSettings::firstRtpPortFor(settings.firstRtpPort); first > 0) {
            linphone_core_set_audio_port_range(m_core, first, first + AccountSettings::RtpPortSpan - 1);
        } else {
            linphone_core_set_audio_port(m_core, -1);  // any free port
        }

        LinphoneAccountParams* params = linphone_core_create_account_params(m_core);
        linphone_account_params_set_identity_address(params, identity);
        linphone_account_params_set_server_address(params, server);
        if (!settings.proxy.empty()) {
            bctbx_list_t* routes = bctbx_list_append(nullptr, server);
            linphone_account_params_set_routes_addresses(params, routes);
            bctbx_list_free(routes);
        }
        linphone_account_params_set_expires(params, settings.expiry > 0 ? settings.expiry : 3600);
        linphone_account_params_set_register_enabled(params, TRUE);
        LinphoneAccount* account = linphone_core_create_account(m_core, params);
        linphone_account_params_unref(params);
        linphone_address_unref(identity);
        linphone_address_unref(server);

        accountId = m_nextAccountId++;
        m_accounts[accountId] = account;
        linphone_core_add_account(m_core, account);
        linphone_core_set_default_account(m_core, account);
        if (!m_networkUp) {
            if (auto callback = callbacks.regState.load())
                callback(0, StatusUnavailable);
        }
    });
    bool startFailed = false;
    {
        std::lock_guard lock(m_mutex);
        startFailed = m_startFailed;
    }
    if (!running && startFailed)
        reportStartFailure();
    return accountId;
}

void Engine::onAccountRegistration(LinphoneCore*, LinphoneAccount* account, LinphoneRegistrationState state,
                                   const char*)
{
    Engine& engine = instance();
    int status = 0;
    if (state == LinphoneRegistrationOk) {
        status = StatusOk;
    } else if (state == LinphoneRegistrationFailed) {
        const LinphoneErrorInfo* info = linphone_account_get_error_info(account);
        status = info ? linphone_error_info_get_protocol_code(info) : 0;
        if (!engine.m_networkUp)
            status = StatusUnavailable;
        else if (status == 0 && info && linphone_error_info_get_reason(info) == LinphoneReasonIOError)
            status = StatusUnavailable;
        else if (status == 0)
            status = StatusNoAnswer;
    } else {
        return;
    }
    // Only the account in use speaks to the phone; a replaced one may still be winding down.
    const bool current = std::any_of(engine.m_accounts.begin(), engine.m_accounts.end(),
                                     [account](const auto& entry) { return entry.second == account; });
    if (!current)
        return;
    if (auto callback = engine.callbacks.regState.load())
        callback(0, status);
}

void Engine::setCodecPriority(const std::string& codec, int priority)
{
    {
        std::lock_guard lock(m_codecMutex);
        m_codecOrder.set(codec, priority);
    }
    run([this] { applyCodecOrder(); });
}

void Engine::applyCodecOrder()
{
    CodecOrder order;
    {
        std::lock_guard lock(m_codecMutex);
        order = m_codecOrder;
    }
    if (order.empty())
        return;
    // The list's elements belong to the core; only the list itself is ours to free.
    bctbx_list_t* available = linphone_core_get_audio_payload_types(m_core);
    std::vector<std::pair<int, LinphonePayloadType*>> named;
    std::vector<LinphonePayloadType*> others;
    for (bctbx_list_t* it = available; it; it = bctbx_list_next(it)) {
        auto* type = static_cast<LinphonePayloadType*>(bctbx_list_get_data(it));
        CodecOrder::Codec codec;
        const std::string text = std::string(linphone_payload_type_get_mime_type(type)) + "/" +
                                 std::to_string(linphone_payload_type_get_clock_rate(type)) + "/" +
                                 std::to_string(std::max(1, linphone_payload_type_get_channels(type)));
        CodecOrder::parse(text, codec);
        const int rank = order.rank(codec);
        if (rank >= 0) {
            named.emplace_back(rank, type);
            linphone_payload_type_enable(type, TRUE);
        } else {
            // Codecs the phone never named are not offered; telephone events carry the DTMF.
            linphone_payload_type_enable(type, codec.mime == "TELEPHONE-EVENT" ? TRUE : FALSE);
            others.push_back(type);
        }
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bctbx_list_t* ordered = nullptr;
    for (auto& [rank, type] : named)
        ordered = bctbx_list_append(ordered, type);
    for (auto* type : others)
        ordered = bctbx_list_append(ordered, type);
    linphone_core_set_audio_payload_types(m_core, ordered);
    bctbx_list_free(ordered);
    bctbx_list_free(available);
}

void Engine::recordEncryption(const std::string& what)
{
    // The values are kept for a debug dump only; they change nothing on the wire, and the key
    // material never reaches the log.
    run([&] { linphone_logging_service_message(linphone_logging_service_get(), what.c_str()); });
}

LinphoneCall* Engine::findCall(int callId) const
{
    auto found = m_calls.find(callId);
    return found == m_calls.end() ? nullptr : found->second.call;
}

int Engine::idOf(LinphoneCall* call)
{
    for (auto& [id, record] : m_calls) {
        if (record.call == call)
            return id;
    }
    const int id = m_nextCallId++;
    m_calls[id].call = linphone_call_ref(call);
    return id;
}

void Engine::report(int callId, CallRecord& record, int state)
{
    // Each state reaches the phone once, in order: media restarting after a resume or a conference
    // must not announce the call again.
    if (state <= record.reported)
        return;
    record.reported = state;
    if (auto callback = callbacks.callState.load())
        callback(callId, state);
}

void Engine::onCallState(LinphoneCore*, LinphoneCall* call, LinphoneCallState state, const char*)
{
    Engine& engine = instance();
    const int id = engine.idOf(call);
    CallRecord& record = engine.m_calls[id];
    switch (state) {
    case LinphoneCallStateOutgoingInit:
        engine.report(id, record, QUARN_CALL_CALLING);
        break;
    case LinphoneCallStateIncomingReceived:
        // The phone's incoming-call handler treats the call as offered (state 2) itself; reporting 2
        // through the state callback too would offer it twice.
        record.reported = QUARN_CALL_INCOMING;
        if (auto callback = engine.callbacks.callIncoming.load()) {
            char* uri = linphone_address_as_string_uri_only(linphone_call_get_remote_address(call));
            callback(id, uri ? uri : "");
            bctbx_free(uri);
        }
        break;
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        engine.report(id, record, QUARN_CALL_RINGING);
        break;
    case LinphoneCallStateConnected:
        engine.report(id, record, QUARN_CALL_ANSWERED);
        break;
    case LinphoneCallStateStreamsRunning:
        engine.report(id, record, QUARN_CALL_CONNECTED);
        break;
    case LinphoneCallStatePaused:
        if (auto callback = engine.callbacks.holdConfirm.load())
            callback(id);
        break;
    case LinphoneCallStateEnd:
    case LinphoneCallStateError:
        engine.report(id, record, QUARN_CALL_ENDED);
        break;
    case LinphoneCallStateReleased:
        engine.report(id, record, QUARN_CALL_ENDED);
        linphone_call_unref(record.call);
        engine.m_calls.erase(id);
        break;
    default:
        break;
    }
}

void Engine::onDtmf(LinphoneCore*, LinphoneCall* call, int dtmf)
{
    Engine& engine = instance();
    if (auto callback = engine.callbacks.dtmfDigit.load())
        callback(engine.idOf(call), dtmf);
}

int Engine::makeCall(int accountId, const std::string& uri)
{
    int callId = -1;
    run([&] {
        auto account = m_accounts.find(accountId);
        if (account != m_accounts.end())
            linphone_core_set_default_account(m_core, account->second);
        LinphoneAddress* address = linphone_core_interpret_url(m_core, uri.c_str());
        if (!address)
            return;
        LinphoneCallParams* params = linphone_core_create_call_params(m_core, nullptr);
        linphone_call_params_enable_video(params, FALSE);
        LinphoneCall* call = linphone_core_invite_address_with_params(m_core, address, params);
        linphone_call_params_unref(params);
        linphone_address_unref(address);
        if (call)
            callId = idOf(call);
    });
    return callId;
}

void Engine::answerCall(int callId, int code)
{
    run([&] {
        LinphoneCall* call = findCall(callId);
        if (!call)
            return;
        if (code >= 200 && code < 300) {
            LinphoneCallParams* params = linphone_core_create_call_params(m_core, call);
            linphone_call_params_enable_video(params, FALSE);
            linphone_call_accept_with_params(call, params);
            linphone_call_params_unref(params);
            return;
        }
        // Anything but a final refusal declines the call: it must not stay offered.
        const int status = code >= 300 && code <= 699 ? code : 603;
        LinphoneErrorInfo* info = linphone_factory_create_error_info(linphone_factory_get());
        linphone_error_info_set(info, "SIP", linphone_error_code_to_reason(status), status, nullptr, nullptr);
        linphone_call_decline_with_error_info(call, info);
        linphone_error_info_unref(info);
    });
}

namespace {

// A re-INVITE of the call is under way: liblinphone refuses a hold, a retrieve or a transfer until
// it is over, and hanging up meanwhile can crash it when the call is joining a conference.
bool settling(LinphoneCall* call)
{
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStatePausing:
    case LinphoneCallStateResuming:
    case LinphoneCallStateUpdating:
    case LinphoneCallStateUpdatedByRemote:
    case LinphoneCallStateEarlyUpdating:
    case LinphoneCallStateEarlyUpdatedByRemote:
        return true;
    default:
        return false;
    }
}

} // namespace

void Engine::actOn(int callId, std::function<int(LinphoneCall*)> action)
{
    run([&] {
        if (!findCall(callId))
            return;
        m_pendingActions.push_back({callId, std::move(action), std::chrono::steady_clock::now() + ActionSettleTime});
        runPendingActions();
    });
}

void Engine::runPendingActions()
{
    // In order, per call: an action that must wait holds back the later ones for the same call.
    const auto now = std::chrono::steady_clock::now();
    std::vector<int> waiting;
    std::deque<PendingAction> remaining;
    while (!m_pendingActions.empty()) {
        PendingAction pending = std::move(m_pendingActions.front());
        m_pendingActions.pop_front();
        LinphoneCall* call = findCall(pending.callId);
        if (!call)
            continue;
        const bool late = now >= pending.deadline;
        if (std::find(waiting.begin(), waiting.end(), pending.callId) != waiting.end() || (settling(call) && !late)) {
            waiting.push_back(pending.callId);
            remaining.push_back(std::move(pending));
            continue;
        }
        // Refused by liblinphone (a hold of a call still ringing): dropped at once, so that what
        // the phone asks next, a hang-up above all, is not kept waiting behind it.
        pending.action(call);
    }
    m_pendingActions = std::move(remaining);
}

void Engine::releaseCall(int callId)
{
    actOn(callId, [](LinphoneCall* call) {
        linphone_call_terminate(call);
        return 0;  // once asked, never again: the call is ending either way
    });
}

void Engine::holdCall(int callId)
{
    actOn(callId, [](LinphoneCall* call) {
        const LinphoneCallState state = linphone_call_get_state(call);
        if (state == LinphoneCallStatePaused || state == LinphoneCallStatePausedByRemote)
            return 0;
        return linphone_call_pause(call);
    });
}

void Engine::retrieveCall(int callId)
{
    actOn(callId, [](LinphoneCall* call) {
        const LinphoneCallState state = linphone_call_get_state(call);
        if (state != LinphoneCallStatePaused)
            return 0;  // nothing held
        return linphone_call_resume(call);
    });
}

void Engine::transferCall(int callId, const std::string& destination)
{
    actOn(callId, [this, destination](LinphoneCall* call) {
        // Only an answered call can be transferred; liblinphone would send the REFER into the early
        // dialog of a ringing one and then fail to cancel it.
        switch (linphone_call_get_state(call)) {
        case LinphoneCallStateConnected:
        case LinphoneCallStateStreamsRunning:
        case LinphoneCallStatePaused:
        case LinphoneCallStatePausedByRemote:
            break;
        default:
            return -1;
        }
        LinphoneAddress* address = linphone_core_interpret_url(m_core, destination.c_str());
        if (!address)
            return 0;  // cannot be understood: nothing to retry
        const int result = linphone_call_transfer_to(call, address);
        linphone_address_unref(address);
        return result;
    });
}

void Engine::conference(int callId)
{
    run([&] {
        if (!findCall(callId))
            return;
        m_conferencePending = true;
        m_conferenceDeadline = std::chrono::steady_clock::now() + ConferenceSettleTime;
        joinConference();
    });
}

void Engine::joinConference()
{
    if (!m_conferencePending)
        return;
    // The phone retrieves the held calls just before it asks for the conference; a call whose
    // re-INVITE is still under way cannot be re-invited into the conference yet, so wait for it.
    std::vector<LinphoneCall*> ready;
    bool waiting = false;
    for (auto& [id, record] : m_calls) {
        switch (linphone_call_get_state(record.call)) {
        case LinphoneCallStateStreamsRunning:
        case LinphoneCallStatePaused:
        case LinphoneCallStatePausedByRemote:
            if (!linphone_call_get_conference(record.call))
                ready.push_back(record.call);
            break;
        default:
            if (::settling(record.call))
                waiting = true;
            break;  // calls being set up or ending stay out
        }
    }
    waiting = waiting || !m_pendingActions.empty();  // a retrieve not yet made, for example
    if (waiting && std::chrono::steady_clock::now() < m_conferenceDeadline)
        return;
    m_conferencePending = false;
    for (LinphoneCall* call : ready)
        linphone_core_add_to_conference(m_core, call);
}

void Engine::sendDtmf(int callId, const std::string& digits)
{
    run([&] {
        auto found = m_calls.find(callId);
        if (found == m_calls.end())
            return;
        found->second.dtmf.insert(found->second.dtmf.end(), digits.begin(), digits.end());
        sendQueuedDtmf();
    });
}

void Engine::sendQueuedDtmf()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, record] : m_calls) {
        if (record.dtmf.empty() || now < record.nextDtmf)
            continue;
        linphone_call_send_dtmf(record.call, record.dtmf.front());
        record.dtmf.pop_front();
        record.nextDtmf = now + DtmfSpacing;
    }
}

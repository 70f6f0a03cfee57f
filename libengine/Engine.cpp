#include "Engine.h"

#include "CoreCodecs.h"
#include "DefaultRoute.h"
#include "Redirects.h"
#include "RegistrationStatus.h"
#include "ServiceSources.h"
#include "SipListenerHook.h"
#include "SipSockets.h"
#include "StartSettings.h"

#include <filesystem>

#include <linphone/factory.h>
#include <linphone/logging.h>

namespace {

// The keep-alive period the SIP stack starts with when no registration asked for another; a
// registration asking for it (the service's usual 30 s) then needs no restart of the stack.
constexpr int DefaultKeepAliveMs = 30000;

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
    bool ran = false;
    const bool running = m_worker.run([&] {
        if (m_life.core()) {
            work();
            ran = true;
        }
    });
    return running && ran;
}

void Engine::init(int maxCalls, int sipPort)
{
    if (m_worker.onWorkerThread())
        return; // a restart from inside a callback would wait for itself
    // Two hosts' threads starting the engine at once would each make a folder and a worker.
    std::lock_guard life(m_lifeMutex);
    collectFailureReport();
    m_worker.stop();
    m_startFailed = true;
    const std::string folder = CoreLife::makePrivateFolder(folderParent());
    if (folder.empty()) {
        reportStartFailure();
        return;
    }
    m_maxCalls = StartSettings::callsFor(maxCalls);
    m_sipPort = StartSettings::sipPortFor(sipPort);
    Worker::Hooks hooks;
    hooks.start = [this, folder] {
        if (startCore(folder))
            return true;
        m_life.destroy([] { return true; }, [] {}, true);
        return false;
    };
    hooks.turn = [this] { turn(); };
    hooks.activity = [this] { return activity(); };
    hooks.stop = [this] { stopCore(true); };
    hooks.descriptors = [this] { return m_wakeDescriptors; };
    hooks.descriptorWoke = [this](int descriptor, short revents) {
        if (SipSockets::gone(descriptor, revents))
            m_socketsChanged = true;
    };
    if (!m_worker.start(std::move(hooks))) {
        // No thread at all: the folder is still ours to remove.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        reportStartFailure();
        return;
    }
    m_startFailed = false;
}

void Engine::setTemporaryFolder(const std::string& folder)
{
    // Not the start's own lock: a host may set it from inside a callback while a start waits for
    // the worker to end.
    std::lock_guard lock(m_folderMutex);
    m_folderParent = folder;
}

std::string Engine::folderParent()
{
    std::lock_guard lock(m_folderMutex);
    return m_folderParent;
}

void Engine::reportStartFailure()
{
    // Without an engine there is no registration: the phone hears so instead of waiting for one.
    // There is no worker thread to tell it from, and the phone must not be called back from inside
    // the export it is making: a thread of its own tells it.
    collectFailureReport();
    try {
        std::thread report([this] { callbacks.registration(RegistrationStatus::Unavailable); });
        std::lock_guard lock(m_reportMutex);
        m_failureReport = std::move(report);
    } catch (...) {
        // No thread at all: the phone learns of the failure from the next export's result.
    }
}

void Engine::collectFailureReport()
{
    std::thread report;
    {
        std::lock_guard lock(m_reportMutex);
        report = std::move(m_failureReport);
    }
    if (!report.joinable())
        return;
    // Asked from inside the report (the phone registering again from its callback): it ends by itself.
    if (report.get_id() == std::this_thread::get_id())
        report.detach();
    else
        report.join();
}

void Engine::shutdown()
{
    if (m_worker.onWorkerThread()) {
        m_worker.stop(); // only asks: the worker ends once the callback returns
        return;
    }
    std::lock_guard life(m_lifeMutex);
    m_worker.stop();
    collectFailureReport();
}

bool Engine::startCore(const std::string& folder)
{
    m_threadNaming.onWorker();
    LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(linphone_factory_get());
    linphone_core_cbs_set_account_registration_state_changed(cbs, &Engine::onAccountRegistration);
    linphone_core_cbs_set_call_state_changed(cbs, &Engine::onCallState);
    linphone_core_cbs_set_dtmf_received(cbs, &Engine::onDtmf);
    linphone_core_cbs_set_call_log_updated(cbs, &Engine::onCallLog);
    CoreLife::Setup setup;
    setup.maxCalls = m_maxCalls;
    setup.sipPort = m_sipPort;
    setup.keepAliveMs = m_keepAliveMs > 0 ? m_keepAliveMs : DefaultKeepAliveMs;
    setup.transport = m_transport;
    const bool created = m_life.create(setup, folder, cbs);
    linphone_core_cbs_unref(cbs);
    if (!created)
        return false;
    linphone_core_enable_keep_alive(m_life.core(), m_keepAliveMs > 0 ? TRUE : FALSE);
    m_echoCancelling = linphone_core_echo_cancellation_enabled(m_life.core()) == TRUE;
    m_silenceLead.prepare(folder);
    m_sink.start();
    if (!m_routes)
        m_routes = std::make_unique<RouteWatch>();
    m_registration.startNetwork(m_life.core(), DefaultRoute::exists());
    applyCodecOrder();
    applyEncryption();
    return true;
}

void Engine::stopCore(bool withFolder)
{
    // The next core knows no service until an account is registered on it.
    SipListenerHook::trustServiceHosts({});
    m_sink.stop();
    m_life.destroy([this] { return m_calls.empty() && m_registration.settled(); },
                   [this] {
                       m_registration.release();
                       m_silenceLead.release();
                       m_transfers.release();
                       m_calls.release();
                       m_actions.clear();
                   },
                   withFolder);
    // The old core's sockets are closed; their numbers may soon be other descriptors.
    m_wakeDescriptors.clear();
    m_socketsChanged = true;
}

void Engine::turn()
{
    LinphoneCore* core = m_life.core();
    if (!core)
        return;
    followSink(core); // before the turn that may start an answered call's audio
    linphone_core_iterate(core);
    m_silenceLead.turn();
    m_threadNaming.turn();
    m_heapTrim.turn(!m_calls.empty());
    m_actions.turn(core);
    m_registration.turn(std::chrono::steady_clock::now());
    m_transfers.turn();
    if (m_routes && m_routes->changed()) {
        m_registration.setNetworkUp(core, DefaultRoute::exists());
        if (m_registration.networkUp())
            SipListenerHook::resolveServiceHostsAgain();
    }
    lookForSockets(core);
}

void Engine::lookForSockets(LinphoneCore* core)
{
    // New TCP connections come with registrations and calls (an accepted one brings the call's
    // INVITE); a closed one shows when it wakes the worker. Nothing else changes the set.
    if (!m_socketsChanged)
        return;
    m_socketsChanged = false;
    m_wakeDescriptors = SipSockets::find(core);
    if (!m_wakeDescriptors.empty() && m_routes && m_routes->descriptor() >= 0)
        m_wakeDescriptors.push_back(m_routes->descriptor());
}

void Engine::followSink(LinphoneCore* core)
{
    const bool needed = m_sink.echoCancellerNeeded();
    if (needed == m_echoCancelling)
        return;
    m_echoCancelling = needed;
    // liblinphone reads it at every start of a call's audio. A running call keeps the canceller
    // it started with, if any: switched to bypass while not needed, and back.
    linphone_core_enable_echo_cancellation(core, needed ? TRUE : FALSE);
    for (auto& [id, entry] : m_calls.entries()) {
        if (linphone_call_get_state(entry.call) == LinphoneCallStateStreamsRunning)
            linphone_call_enable_echo_cancellation(entry.call, needed ? TRUE : FALSE);
    }
}

Cadence::Activity Engine::activity() const
{
    if (m_calls.signalling() || m_actions.waiting() || m_registration.registering())
        return Cadence::Activity::Busy;
    return m_calls.empty() ? Cadence::Activity::Idle : Cadence::Activity::InCall;
}

int Engine::registerAccount(const AccountSettings& settings)
{
    int accountId = -1;
    const bool running = run([&] {
        if (!m_registration.validAddresses(settings))
            return;
        // A new interval that the running SIP stack cannot take, or another transport, needs a new
        // core, unless a call is up or liblinphone itself is calling us (then the old interval and
        // transport stay until the next start).
        const int keepAliveMs = AccountSettings::keepAliveSeconds(settings.keepAlive) * 1000;
        AccountSettings account = settings;
        account.tls = encryption().sipTls;
        const ListeningTransport::Kind transport = ListeningTransport::forAccount(account);
        const bool keepAliveTaken = m_life.takeKeepAlive(keepAliveMs);
        if ((!keepAliveTaken || transport != m_life.transport()) && m_calls.empty() &&
            !m_worker.insideCallback()) {
            m_keepAliveMs = keepAliveMs;
            m_transport = transport;
            if (!restartCore())
                return;
        }
        m_keepAliveMs = keepAliveMs;
        applyEncryption();
        accountId = m_registration.add(m_life.core(), account);
        SipListenerHook::trustServiceHosts(ServiceSources::hostsOf(account));
    });
    if (!running && m_startFailed)
        reportStartFailure();
    return accountId;
}

bool Engine::restartCore()
{
    const std::string folder = m_life.folder();
    stopCore(false);
    if (startCore(folder))
        return true;
    // The engine is gone: the phone hears so now and from every later registration.
    m_startFailed = true;
    reportStartFailure();
    return false;
}

void Engine::onAccountRegistration(LinphoneCore*, LinphoneAccount* account, LinphoneRegistrationState state,
                                   const char*)
{
    // Every callback from liblinphone: nothing may unwind through its C frames.
    try {
        instance().m_socketsChanged = true;
        instance().m_registration.onStateChanged(account, state);
        if (state == LinphoneRegistrationOk)
            SipListenerHook::resolveServiceHostsAgain();
    } catch (...) {
    }
}

void Engine::onCallState(LinphoneCore*, LinphoneCall* call, LinphoneCallState state, const char*)
{
    try {
        instance().callStateChanged(call, state);
    } catch (...) {
    }
}

void Engine::callStateChanged(LinphoneCall* call, LinphoneCallState state)
{
    m_socketsChanged = true;
    m_calls.onStateChanged(call, state);
    m_silenceLead.onCallState(call, state);
    if (state == LinphoneCallStateStreamsRunning)
        m_threadNaming.mediaStarted();
}

void Engine::onDtmf(LinphoneCore*, LinphoneCall* call, int dtmf)
{
    try {
        instance().m_calls.onDtmf(call, dtmf);
    } catch (...) {
    }
}

void Engine::onCallLog(LinphoneCore*, LinphoneCallLog* log)
{
    // Only a call refused before it became a call leaves an "early aborted" log; every other call
    // reached the phone through its states. Of those, only a caller turned away because every line
    // was in use is a missed call: an INVITE liblinphone refused as malformed or unacceptable (488)
    // was never a call the user could have taken.
    try {
        const LinphoneErrorInfo* error = linphone_call_log_get_error_info(log);
        if (linphone_call_log_get_dir(log) == LinphoneCallIncoming &&
            linphone_call_log_get_status(log) == LinphoneCallEarlyAborted && error &&
            linphone_error_info_get_reason(error) == LinphoneReasonBusy)
            instance().m_calls.onRefusedBeforeOffer(log);
    } catch (...) {
    }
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
    CoreCodecs::apply(m_life.core(), order);
}

void Engine::recordEncryption(const std::string& what)
{
    // The values are kept for a debug dump only; they change nothing on the wire, and the key
    // material never reaches the log.
    run([&] { linphone_logging_service_message(linphone_logging_service_get(), what.c_str()); });
}

Encryption Engine::encryption()
{
    std::lock_guard lock(m_encryptionMutex);
    return m_encryption;
}

void Engine::setSipEncryption(bool on)
{
    std::lock_guard lock(m_encryptionMutex);
    m_encryption.sipTls = on;
}

void Engine::setRtpEncryption(bool on)
{
    {
        std::lock_guard lock(m_encryptionMutex);
        m_encryption.srtp = on;
    }
    run([this] { applyEncryption(); });
}

void Engine::setTrustedCaFile(const std::string& path)
{
    {
        std::lock_guard lock(m_encryptionMutex);
        m_encryption.caFile = path;
    }
    run([this] { applyEncryption(); });
}

void Engine::applyEncryption()
{
    LinphoneCore* core = m_life.core();
    const Encryption wanted = encryption();
    // A TLS server is trusted only with a certificate for its name from a trusted CA: there is no
    // fall-back to clear text, a failed check is a failed registration.
    linphone_core_verify_server_certificates(core, TRUE);
    linphone_core_verify_server_cn(core, TRUE);
    linphone_core_set_root_ca(core, wanted.trustedCas());
    // Required, not only offered: a far end that answers or offers without SRTP gets no call.
    linphone_core_set_media_encryption(core, wanted.srtp ? LinphoneMediaEncryptionSRTP
                                                         : LinphoneMediaEncryptionNone);
    linphone_core_set_media_encryption_mandatory(core, wanted.srtp ? TRUE : FALSE);
}

int Engine::callEncryption(int callId)
{
    int encrypted = -1;
    run([&] { encrypted = m_actions.encryption(callId); });
    return encrypted;
}

int Engine::makeCall(int accountId, const std::string& uri)
{
    int callId = -1;
    run([&] {
        // A call on an account replaced since (or never made) would go out as someone else.
        if (m_registration.use(m_life.core(), accountId))
            callId = m_actions.call(m_life.core(), uri);
    });
    return callId;
}

void Engine::answerCall(int callId, int code)
{
    run([&] {
        // An answered call's audio starts at once.
        followSink(m_life.core());
        m_actions.answer(m_life.core(), callId, code);
    });
}

void Engine::releaseCall(int callId)
{
    run([&] { m_actions.hangUp(callId); });
}

void Engine::holdCall(int callId)
{
    run([&] { m_actions.hold(callId); });
}

void Engine::retrieveCall(int callId)
{
    run([&] { m_actions.retrieve(callId); });
}

void Engine::transferCall(int callId, const std::string& destination)
{
    run([&] { m_actions.transfer(m_life.core(), callId, destination); });
}

int Engine::transferredCallOf(int callId)
{
    int transferred = 0;
    if (!run([&] { transferred = m_calls.transferredCallOf(callId); }))
        return -1;
    return transferred;
}

void Engine::answerTransferRequest(int callId, bool accept)
{
    run([&] { m_transfers.answer(m_life.core(), callId, accept); });
}

void Engine::referReceived(belle_sip_provider_t* provider, belle_sip_request_t* refer)
{
    m_transfers.received(provider, refer);
}

void Engine::responseReceived(belle_sip_response_t* response)
{
    Redirects::screen(response, m_calls, callbacks);
}

void Engine::conference(int callId)
{
    run([&] { m_actions.askConference(callId); });
}

void Engine::sendDtmf(int callId, const std::string& digits)
{
    run([&] { m_actions.dialDtmf(callId, digits); });
}

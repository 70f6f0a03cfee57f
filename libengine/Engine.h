#pragma once

#include "AccountSettings.h"
#include "CallActions.h"
#include "CallTable.h"
#include "CodecOrder.h"
#include "CoreLife.h"
#include "Encryption.h"
#include "EngineCallbackTable.h"
#include "HeapTrim.h"
#include "Registration.h"
#include "RouteWatch.h"
#include "SilenceLead.h"
#include "SinkWatch.h"
#include "ThreadNames.h"
#include "TransferRequests.h"
#include "Worker.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linphone/core.h>

// The engine behind the C interface: one liblinphone core driven by one worker thread. Every public
// function hands its work to that thread and waits for the result; called on the worker thread
// itself (from inside a callback) it runs at once. Every callback to the phone is made on the worker
// thread.
class Engine
{
public:
    static Engine& instance();

    EngineCallbackTable callbacks;

    void init(int maxCalls, int sipPort);
    // Where the next starts make their private folder (empty: $TMPDIR).
    void setTemporaryFolder(const std::string& folder);
    int registerAccount(const AccountSettings& settings);
    void shutdown();

    void setCodecPriority(const std::string& codec, int priority);
    void recordEncryption(const std::string& what);
    void setSipEncryption(bool on);
    void setRtpEncryption(bool on);
    void setTrustedCaFile(const std::string& path);
    // 1 when the call's media is encrypted, 0 when it is not (yet), -1 for no such call.
    int callEncryption(int callId);

    int makeCall(int accountId, const std::string& uri);
    void answerCall(int callId, int code);
    void releaseCall(int callId);
    void holdCall(int callId);
    void retrieveCall(int callId);
    void transferCall(int callId, const std::string& destination);
    void conference(int callId);
    void sendDtmf(int callId, const std::string& digits);
    int transferredCallOf(int callId);
    void answerTransferRequest(int callId, bool accept);

    // What the SIP stack received, before liblinphone sees it (worker thread, from SipListenerHook):
    // a far end's REFER within a dialog, held for the phone; any response, screened for redirects.
    void referReceived(belle_sip_provider_t* provider, belle_sip_request_t* refer);
    void responseReceived(belle_sip_response_t* response);

private:
    Engine() = default;

    // Runs `work` on the worker thread while a core exists; false when the engine is not running.
    bool run(const std::function<void()>& work);
    bool startCore(const std::string& folder);
    void stopCore(bool withFolder);
    // A new core in the same folder (false, and the phone told, when none could be made).
    bool restartCore();
    void turn();
    Cadence::Activity activity() const;
    void applyCodecOrder();
    Encryption encryption();
    // The trusted CAs, the certificate checks and the media encryption on the running core.
    void applyEncryption();
    void lookForSockets(LinphoneCore* core);
    // The echo canceller as the default sink needs it, for the calls whose audio starts next and,
    // bypassed or not, for those whose audio runs.
    void followSink(LinphoneCore* core);
    void reportStartFailure();
    void collectFailureReport();
    std::string folderParent();

    static void onAccountRegistration(LinphoneCore* core, LinphoneAccount* account,
                                      LinphoneRegistrationState state, const char* message);
    static void onCallState(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state,
                            const char* message);
    static void onDtmf(LinphoneCore* core, LinphoneCall* call, int dtmf);
    static void onCallLog(LinphoneCore* core, LinphoneCallLog* log);
    void callStateChanged(LinphoneCall* call, LinphoneCallState state);

    Worker m_worker;

    // Owned by the worker thread.
    CoreLife m_life;
    Registration m_registration{callbacks};
    CallTable m_calls{callbacks};
    CallActions m_actions{m_calls};
    TransferRequests m_transfers{m_calls, callbacks};
    std::unique_ptr<RouteWatch> m_routes;
    SinkWatch m_sink;
    SilenceLead m_silenceLead;
    bool m_echoCancelling = true;
    int m_maxCalls = 0;
    int m_sipPort = 0;
    // Kept across starts: the keep-alive interval of the last registration, so that a new start
    // with the same account needs no restart of the SIP stack.
    int m_keepAliveMs = 0;
    // Kept across starts too: the transport of the last registration (UDP, the service's usual,
    // before any), the only one the SIP stack listens on.
    ListeningTransport::Kind m_transport = ListeningTransport::Kind::Udp;
    CallThreadNaming m_threadNaming;
    HeapTrim m_heapTrim;
    // What the worker sleeps on besides its commands: the SIP sockets and the route watch.
    std::vector<int> m_wakeDescriptors;
    bool m_socketsChanged = true;

    std::atomic<bool> m_startFailed{false}; // the last dll_init could not start the engine
    std::mutex m_lifeMutex;                 // one dll_init or dll_shutdown at a time
    std::mutex m_folderMutex;
    std::string m_folderParent; // where a start makes its private folder
    std::mutex m_reportMutex;
    std::thread m_failureReport; // tells the phone the engine could not start

    // Kept across starts, like the codec order.
    std::mutex m_encryptionMutex;
    Encryption m_encryption;

    // Kept across starts: the phone may set the codec order before or after dll_init.
    std::mutex m_codecMutex;
    CodecOrder m_codecOrder;
};

#pragma once

#include "AccountSettings.h"
#include "CodecOrder.h"
#include "engine/QuarnEngine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <linphone/core.h>

// The callbacks the phone handed over. They outlive any one start of the engine: the phone may hand
// them over before dll_init and keeps them across a shutdown and a new start.
struct EngineCallbackTable
{
    std::atomic<QuarnRegStateCallback> regState{nullptr};
    std::atomic<QuarnCallStateCallback> callState{nullptr};
    std::atomic<QuarnCallIncomingCallback> callIncoming{nullptr};
    std::atomic<QuarnDtmfDigitCallback> dtmfDigit{nullptr};
    std::atomic<QuarnCallHoldConfirmCallback> holdConfirm{nullptr};
};

// One liblinphone core driven by one worker thread. Every public function hands its work to that
// thread and waits for the result; called on the worker thread itself (from inside a callback) it
// runs at once. Every callback to the phone is made on the worker thread.
class Engine
{
public:
    static Engine& instance();

    EngineCallbackTable callbacks;

    void init(int maxCalls, int sipPort);
    int registerAccount(const AccountSettings& settings);
    void shutdown();

    void setCodecPriority(const std::string& codec, int priority);
    void recordEncryption(const std::string& what);

    int makeCall(int accountId, const std::string& uri);
    void answerCall(int callId, int code);
    void releaseCall(int callId);
    void holdCall(int callId);
    void retrieveCall(int callId);
    void transferCall(int callId, const std::string& destination);
    void conference(int callId);
    void sendDtmf(int callId, const std::string& digits);

private:
    Engine() = default;

    // A call operation that waits for a re-INVITE under way; the action returns 0 when done.
    struct PendingAction
    {
        int callId;
        std::function<int(LinphoneCall*)> action;
        std::chrono::steady_clock::time_point deadline;
    };

    struct CallRecord
    {
        LinphoneCall* call = nullptr;
        int reported = 0;  // the highest state the phone has been told
        std::deque<char> dtmf;  // digits waiting for the one on the wire to end
        std::chrono::steady_clock::time_point nextDtmf;
    };

    // Runs `work` on the worker thread and waits for it; false when the engine is not running.
    bool run(const std::function<void()>& work);
    void threadMain(int maxCalls, int sipPort, std::string folder, std::function<void(bool)> started);
    bool createCore(int maxCalls, int sipPort, const std::string& folder);
    void destroyCore(bool withFolder);
    void removeFolder();
    void stopThread(std::unique_lock<std::mutex>& lock);
    void watchNetwork();
    void applyCodecOrder();
    void joinConference();
    void actOn(int callId, std::function<int(LinphoneCall*)> action);
    void runPendingActions();
    void sendQueuedDtmf();
    void reportStartFailure();

    LinphoneCall* findCall(int callId) const;
    int idOf(LinphoneCall* call);
    void report(int callId, CallRecord& record, int state);

    static void onAccountRegistration(LinphoneCore* core, LinphoneAccount* account, LinphoneRegistrationState state,
                                      const char* message);
    static void onCallState(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state, const char* message);
    static void onDtmf(LinphoneCore* core, LinphoneCall* call, int dtmf);

    // Guards the command queue and the thread's life; never held while work runs.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_commands;
    bool m_stopRequested = false;
    bool m_startFailed = false;  // the last dll_init could not start the engine
    std::thread m_thread;
    std::atomic<std::thread::id> m_workerId{};

    // Owned by the worker thread.
    LinphoneCore* m_core = nullptr;
    std::string m_folder;
    struct _bctbx_log_handler_t* m_logHandler = nullptr;
    std::map<int, CallRecord> m_calls;
    std::map<int, LinphoneAccount*> m_accounts;
    int m_nextCallId = 1;
    int m_nextAccountId = 1;
    bool m_insideCallback = false;  // an export runs inline, from inside a callback
    int m_maxCalls = 0;
    int m_sipPort = 0;
    bool m_networkUp = true;
    std::deque<PendingAction> m_pendingActions;
    bool m_conferencePending = false;
    std::chrono::steady_clock::time_point m_conferenceDeadline;
    std::chrono::steady_clock::time_point m_nextRouteCheck;

    // Kept across starts (worker thread only): the keep-alive interval of the last registration, so
    // that a new start with the same account needs no restart of the SIP stack.
    int m_keepAliveMs = 0;

    // Kept across starts: the phone may set the codec order before or after dll_init.
    std::mutex m_codecMutex;
    CodecOrder m_codecOrder;
};

/*
 * Implements the test engine around record, which appends each call's name and arguments under one
 * mutex. record refuses, and the call has no effect, when the engine is not loaded or the export
 * is listed in missingExports. Callback setters keep a callback only when their own record
 * succeeds. Each fire method copies its callback under the lock, then calls it outside the lock,
 * and reports true only when a callback was set and returned 1. Tests read the log through
 * snapshots taken under the same mutex.
 */
#include "FakeEngine.h"

QList<FakeEngine::Call> FakeEngine::calls() const
{
    // Returns a copy, so callers can iterate without holding the lock while engine calls keep
    // appending.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList FakeEngine::callNames() const
{
    QStringList names;
    // Works on one snapshot, so names keep the order in which the calls were made.
    for (const Call& call : calls())
        names << call.name;
    return names;
}

QList<FakeEngine::Call> FakeEngine::callsNamed(const QString& name) const
{
    QList<Call> found;
    for (const Call& call : calls()) {
        if (call.name == name)
            found << call;
    }
    return found;
}

void FakeEngine::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// A false return means the call did not happen: makeCall and registerAccount then answer -1, and
// callback setters keep the old callback.
bool FakeEngine::record(const char* name, QVariantList args)
{
    std::lock_guard lock(m_mutex);
    if (!m_loaded || missingExports.contains(QLatin1String(name)))
        return false;
    m_calls.append({QString::fromLatin1(name), std::move(args)});
    return true;
}

bool FakeEngine::fireRegState(int sipStatus)
{
    // The callback is invoked only after the lock is released. record locks the same non-recursive
    // mutex, so a callback that called back into the engine would otherwise deadlock.
    QuarnRegStateCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_regState;
    }
    return callback && callback(0, sipStatus) == 1;
}

bool FakeEngine::fireCallState(int callId, int state)
{
    QuarnCallStateCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_callState;
    }
    return callback && callback(callId, state) == 1;
}

bool FakeEngine::fireCallIncoming(int callId, const QByteArray& uri)
{
    QuarnCallIncomingCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_incoming;
    }
    // A QByteArray's constData is null-terminated, so the callback can read it as a C string.
    return callback && callback(callId, uri.constData()) == 1;
}

bool FakeEngine::fireDtmfDigit(int callId, int digit)
{
    QuarnDtmfDigitCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_dtmf;
    }
    return callback && callback(callId, digit) == 1;
}

bool FakeEngine::fireTransferRequest(int callId, const QByteArray& target)
{
    QuarnTransferRequestCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_transferRequest;
    }
    return callback && callback(callId, target.constData()) == 1;
}

bool FakeEngine::fireCallRedirected(int callId, const QByteArray& target)
{
    QuarnCallRedirectedCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_redirected;
    }
    return callback && callback(callId, target.constData()) == 1;
}

bool FakeEngine::fireCallEndReason(int callId, int reason)
{
    QuarnCallEndReasonCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_endReason;
    }
    return callback && callback(callId, reason) == 1;
}

bool FakeEngine::fireCallHoldConfirm(int callId)
{
    QuarnCallHoldConfirmCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_holdConfirm;
    }
    return callback && callback(callId) == 1;
}

bool FakeEngine::load()
{
    std::lock_guard lock(m_mutex);
    // Loading again with loadSucceeds false marks the engine unloaded, after which record and has
    // refuse everything.
    m_loaded = loadSucceeds;
    return m_loaded;
}

bool FakeEngine::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

bool FakeEngine::has(const char* exportName) const
{
    std::lock_guard lock(m_mutex);
    return m_loaded && !missingExports.contains(QLatin1String(exportName));
}

void FakeEngine::init(int size, int sprt)
{
    record("dll_init", {size, sprt});
}

int FakeEngine::registerAccount(const QString& id, const QString& registrar, const QString& realm,
                                const QString& user, const QString& password, const QString& proxy, int one,
                                int rereg, int rtrp, int keep, int udp)
{
    // A null proxy is recorded as an invalid QVariant, so a test can tell "no proxy" from an empty
    // string.
    const QVariant proxyArg = proxy.isNull() ? QVariant() : QVariant(proxy);
    if (!record("dll_registerAccount",
                {id, registrar, realm, user, password, proxyArg, one, rereg, rtrp, keep, udp}))
        return -1;
    return accountIdToReturn;
}

void FakeEngine::shutdown()
{
    record("dll_shutdown", {});
}

void FakeEngine::setSIPEncryptionConfiguration(int on, int k2, int k1)
{
    record("dll_setSIPEncryptionConfiguration", {on, k2, k1});
}

void FakeEngine::setRTPEncryptionConfiguration(int on, int k2, int k1, int one, int p2, int p3, int p1)
{
    record("dll_setRTPEncryptionConfiguration", {on, k2, k1, one, p2, p3, p1});
    // Follows the last setting: on == 1 turns media encryption on, any other value turns it off,
    // and callEncrypted reads it.
    encryptsMedia = on == 1;
}

void FakeEngine::setSIPEncryptionConfiguration2(int on, const QByteArray& key)
{
    record("dll_setSIPEncryptionConfiguration2", {on, key});
}

void FakeEngine::setRTPEncryptionConfiguration2(int on, const QByteArray& key)
{
    record("dll_setRTPEncryptionConfiguration2", {on, key});
    encryptsMedia = on == 1;
}

void FakeEngine::newSetSIPEncryptionConfiguration(int on, int k2, int k1, int k3)
{
    record("dll_new_setSIPEncryptionConfiguration", {on, k2, k1, k3});
}

void FakeEngine::setNewRTPEncryptionConfiguration(int on, int k2, int k1, int k3, int one, int p2, int p3,
                                                  int p1)
{
    record("dll_set_new_RTPEncryptionConfiguration", {on, k2, k1, k3, one, p2, p3, p1});
    encryptsMedia = on == 1;
}

void FakeEngine::setCodecPriority(const QString& codec, int priority)
{
    record("dll_setCodecPriority", {codec, priority});
}

int FakeEngine::makeCall(int accountId, const QString& uri)
{
    if (!record("dll_makeCall", {accountId, uri}))
        return -1;
    // The counter is read and advanced under the lock, so with the default of 100 the first two
    // calls answer 100 and 101.
    std::lock_guard lock(m_mutex);
    return nextCallId++;
}

void FakeEngine::answerCall(int callId, int code)
{
    record("dll_answerCall", {callId, code});
}

void FakeEngine::releaseCall(int callId)
{
    record("dll_releaseCall", {callId});
}

void FakeEngine::holdCall(int callId)
{
    record("dll_holdCall", {callId});
}

void FakeEngine::retrieveCall(int callId)
{
    record("dll_retrieveCall", {callId});
}

void FakeEngine::xferCall(int callId, const QString& destination)
{
    record("dll_xferCall", {callId, destination});
}

void FakeEngine::callConference(int callId)
{
    record("dll_callConference", {callId});
}

void FakeEngine::dialDtmf(int callId, const QString& digit, int one)
{
    record("dll_dialDtmf", {callId, digit, one});
}

void FakeEngine::setRegStateCallback(QuarnRegStateCallback callback)
{
    // With onRegStateCallback listed in missingExports, no callback is kept and fireRegState later
    // returns false.
    if (record("onRegStateCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_regState = callback;
    }
}

void FakeEngine::setCallStateCallback(QuarnCallStateCallback callback)
{
    if (record("onCallStateCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_callState = callback;
    }
}

void FakeEngine::setCallIncomingCallback(QuarnCallIncomingCallback callback)
{
    if (record("onCallIncoming", {})) {
        std::lock_guard lock(m_mutex);
        m_incoming = callback;
    }
}

void FakeEngine::setDtmfDigitCallback(QuarnDtmfDigitCallback callback)
{
    if (record("onDtmfDigitCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_dtmf = callback;
    }
}

void FakeEngine::setCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback)
{
    if (record("onCallHoldConfirmCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_holdConfirm = callback;
    }
}

void FakeEngine::setTransferRequestCallback(QuarnTransferRequestCallback callback)
{
    if (record("onTransferRequestCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_transferRequest = callback;
    }
}

void FakeEngine::setCallRedirectedCallback(QuarnCallRedirectedCallback callback)
{
    if (record("onCallRedirectedCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_redirected = callback;
    }
}

void FakeEngine::answerTransferRequest(int callId, bool accept)
{
    record("dll_answerTransferRequest", {callId, accept});
}
void FakeEngine::setCallEndReasonCallback(QuarnCallEndReasonCallback callback)
{
    if (record("onCallEndReasonCallback", {})) {
        std::lock_guard lock(m_mutex);
        m_endReason = callback;
    }
}

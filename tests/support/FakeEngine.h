#pragma once

#include "engine/EngineApi.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>

#include <mutex>

// An in-process engine for unit tests. It records every call with its arguments, answers
// makeCall/registerAccount with configurable identifiers, and lets a test fire the five callbacks
// from any thread, exactly as the real library would.
class FakeEngine : public EngineApi
{
public:
    struct Call
    {
        QString name; // the export's name, e.g. "dll_makeCall"
        QVariantList args;
        bool operator==(const Call&) const = default;
    };

    // Behaviour
    bool loadSucceeds = true;
    QStringList missingExports; // exports this engine pretends not to have
    int nextCallId = 100;       // makeCall answers this, then counts up
    int accountIdToReturn = 7;
    QMap<int, int> transferLegs; // transfer leg -> the call whose far end's REFER it was made for
    // Like the real engine, calls are encrypted once the last RTP encryption setting was on, except
    // those a test names as answered in clear.
    bool encryptsMedia = false;
    QList<int> callsInClear;

    QList<Call> calls() const;
    QStringList callNames() const;
    QList<Call> callsNamed(const QString& name) const;
    void clearCalls();

    // Fire the callbacks the phone handed over; false when none was handed over.
    bool fireRegState(int sipStatus);
    bool fireCallState(int callId, int state);
    bool fireCallIncoming(int callId, const QByteArray& uri);
    bool fireDtmfDigit(int callId, int digit);
    bool fireCallHoldConfirm(int callId);
    bool fireTransferRequest(int callId, const QByteArray& target);
    bool fireCallRedirected(int callId, const QByteArray& target);
    bool fireCallEndReason(int callId, int reason);

    bool load() override;
    bool isLoaded() const override;
    bool has(const char* exportName) const override;
    int transferredCallOf(int callId) override
    {
        return has("dll_transferredCallOf") ? transferLegs.value(callId) : 0;
    }
    bool callEncrypted(int callId) override
    {
        return has("dll_callEncryption") && encryptsMedia && !callsInClear.contains(callId);
    }
    void answerTransferRequest(int callId, bool accept) override;

    void init(int size, int sprt) override;
    int registerAccount(const QString& id, const QString& registrar, const QString& realm,
                        const QString& user, const QString& password, const QString& proxy, int one,
                        int rereg, int rtrp, int keep, int udp) override;
    void shutdown() override;
    void setSIPEncryptionConfiguration(int on, int k2, int k1) override;
    void setRTPEncryptionConfiguration(int on, int k2, int k1, int one, int p2, int p3, int p1) override;
    void setSIPEncryptionConfiguration2(int on, const QByteArray& key) override;
    void setRTPEncryptionConfiguration2(int on, const QByteArray& key) override;
    void newSetSIPEncryptionConfiguration(int on, int k2, int k1, int k3) override;
    void setNewRTPEncryptionConfiguration(int on, int k2, int k1, int k3, int one, int p2, int p3,
                                          int p1) override;
    void setCodecPriority(const QString& codec, int priority) override;
    int makeCall(int accountId, const QString& uri) override;
    void answerCall(int callId, int code) override;
    void releaseCall(int callId) override;
    void holdCall(int callId) override;
    void retrieveCall(int callId) override;
    void xferCall(int callId, const QString& destination) override;
    void callConference(int callId) override;
    void dialDtmf(int callId, const QString& digit, int one) override;
    void setRegStateCallback(QuarnRegStateCallback callback) override;
    void setCallStateCallback(QuarnCallStateCallback callback) override;
    void setCallIncomingCallback(QuarnCallIncomingCallback callback) override;
    void setDtmfDigitCallback(QuarnDtmfDigitCallback callback) override;
    void setCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback) override;
    void setTransferRequestCallback(QuarnTransferRequestCallback callback) override;
    void setCallRedirectedCallback(QuarnCallRedirectedCallback callback) override;
    void setCallEndReasonCallback(QuarnCallEndReasonCallback callback) override;

private:
    bool record(const char* name, QVariantList args);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    bool m_loaded = false;
    QuarnRegStateCallback m_regState = nullptr;
    QuarnCallStateCallback m_callState = nullptr;
    QuarnCallIncomingCallback m_incoming = nullptr;
    QuarnDtmfDigitCallback m_dtmf = nullptr;
    QuarnCallHoldConfirmCallback m_holdConfirm = nullptr;
    QuarnTransferRequestCallback m_transferRequest = nullptr;
    QuarnCallRedirectedCallback m_redirected = nullptr;
    QuarnCallEndReasonCallback m_endReason = nullptr;
};

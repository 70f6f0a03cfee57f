#pragma once

#include "engine/QuarnEngine.h"

#include <QString>

// The engine library's exports as the phone calls them. Texts are passed as QString and converted to
// the locale's 8-bit encoding on the way out. A function the library does not export is never called:
// the call does nothing and returns -1 where a result is expected.
class EngineApi
{
public:
    virtual ~EngineApi() = default;

    // Loads the library (again). False when it cannot be loaded.
    virtual bool load() = 0;
    virtual bool isLoaded() const = 0;
    // True when the library exports the named function.
    virtual bool has(const char* exportName) const = 0;

    virtual void init(int size, int sprt) = 0;
    // A null `proxy` passes no text at all.
    virtual int registerAccount(const QString& id, const QString& registrar, const QString& realm,
                                const QString& user, const QString& password, const QString& proxy, int one,
                                int rereg, int rtrp, int keep, int udp) = 0;
    virtual void shutdown() = 0;
    // The engine's own version text (`dll_version`); empty when the library does not tell.
    virtual QString version() const { return {}; }
    // The call a far end's REFER made `callId` the transfer leg of (`dll_transferredCallOf`); 0 when
    // it is none, or the library does not tell.
    virtual int transferredCallOf(int /*callId*/) { return 0; }
    // The CAs a TLS proxy's certificate is checked against (`dll_setTrustedCaFile`); empty: the
    // system's trust store. Kept for every later load of the library.
    virtual void setTrustedCaFile(const QString& /*path*/) {}
    // True while the call's media is encrypted (`dll_callEncryption`); false when it is not, or the
    // library does not tell.
    virtual bool callEncrypted(int /*callId*/) { return false; }
    // A far end's transfer request answered by the user (`dll_answerTransferRequest`); nothing when the
    // library does not take them (it then refuses every request itself).
    virtual void answerTransferRequest(int /*callId*/, bool /*accept*/) {}

    virtual void setSIPEncryptionConfiguration(int on, int k2, int k1) = 0;
    virtual void setRTPEncryptionConfiguration(int on, int k2, int k1, int one, int p2, int p3, int p1) = 0;
    virtual void setSIPEncryptionConfiguration2(int on, const QByteArray& key) = 0;
    virtual void setRTPEncryptionConfiguration2(int on, const QByteArray& key) = 0;
    virtual void newSetSIPEncryptionConfiguration(int on, int k2, int k1, int k3) = 0;
    virtual void setNewRTPEncryptionConfiguration(int on, int k2, int k1, int k3, int one, int p2, int p3,
                                                  int p1) = 0;

    virtual void setCodecPriority(const QString& codec, int priority) = 0;

    virtual int makeCall(int accountId, const QString& uri) = 0;
    virtual void answerCall(int callId, int code) = 0;
    virtual void releaseCall(int callId) = 0;
    virtual void holdCall(int callId) = 0;
    virtual void retrieveCall(int callId) = 0;
    virtual void xferCall(int callId, const QString& destination) = 0;
    virtual void callConference(int callId) = 0;
    virtual void dialDtmf(int callId, const QString& digit, int one) = 0;

    virtual void setRegStateCallback(QuarnRegStateCallback callback) = 0;
    virtual void setCallStateCallback(QuarnCallStateCallback callback) = 0;
    virtual void setCallIncomingCallback(QuarnCallIncomingCallback callback) = 0;
    virtual void setDtmfDigitCallback(QuarnDtmfDigitCallback callback) = 0;
    virtual void setCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback) = 0;
    // Additive callbacks: nothing when the library does not export their setters.
    virtual void setTransferRequestCallback(QuarnTransferRequestCallback /*callback*/) {}
    virtual void setCallRedirectedCallback(QuarnCallRedirectedCallback /*callback*/) {}
    // An engine without it never tells why a call ended.
    virtual void setCallEndReasonCallback(QuarnCallEndReasonCallback /*callback*/) {}
    // An engine without it never tells a caller's display name.
    virtual void setCallerNameCallback(QuarnCallerNameCallback /*callback*/) {}
};

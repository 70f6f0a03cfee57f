#pragma once

#include "engine/EngineApi.h"

#include <QLibrary>

class Prompter;

// EngineApi on the real shared library, every export looked up by name when it is called.
// The library stays loaded for the life of the process: its thread may still be calling back.
class EngineLibrary : public EngineApi
{
public:
    explicit EngineLibrary(QString path);

    const QString& path() const { return m_path; }
    // The folder the engine makes its private folders in, handed to it at every load
    // (`dll_setTemporaryFolder`); empty: the engine's own choice. An engine without the export uses
    // its own choice too.
    void setTemporaryFolder(const QString& folder) { m_temporaryFolder = folder; }
    QString errorString() const { return m_library.errorString(); }

    bool load() override;
    bool isLoaded() const override;
    bool has(const char* exportName) const override;

    void init(int size, int sprt) override;
    int registerAccount(const QString& id, const QString& registrar, const QString& realm,
                        const QString& user, const QString& password, const QString& proxy, int one,
                        int rereg, int rtrp, int keep, int udp) override;
    void shutdown() override;
    QString version() const override;
    int transferredCallOf(int callId) override;
    void setTrustedCaFile(const QString& path) override;
    bool callEncrypted(int callId) override;
    void answerTransferRequest(int callId, bool accept) override;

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
    void setCallerNameCallback(QuarnCallerNameCallback callback) override;

private:
    template <typename Function> Function lookup(const char* exportName) const;
    void passTrustedCaFile();

    QString m_path;
    mutable QLibrary m_library;
    bool m_loaded = false;
    QString m_temporaryFolder;
    QString m_trustedCaFile;
};

// Loads the engine library; when that fails the user is told "Unable to Load DLL" and the phone goes on.
bool loadEngineLibrary(EngineApi& engine, Prompter& prompter);

/*
 * Implements EngineApi over the engine's shared library through QLibrary, resolving each export by
 * name at the moment it is called. Every wrapper goes through lookup(), which gives null when the
 * library is not loaded or the export is missing. In that case a void call is skipped and an int
 * call returns -1. NarrowText turns each text into the locale's 8-bit encoding for the length of
 * one call. load() hands the engine the temporary folder and any trusted CA file, and
 * setTrustedCaFile() passes a later path straight away once the library is loaded.
 */
#include "engine/EngineLibrary.h"

#include "common/Prompter.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

// The category's minimum level is warnings, so the qCDebug messages below appear only when logging
// rules enable debug output for quarn.engine.
Q_LOGGING_CATEGORY(lcEngine, "quarn.engine", QtWarningMsg)

namespace {

// Keeps a converted text alive for the length of one call; a null text passes no text at all.
struct NarrowText
{
    // The null/empty distinction is kept: only a null QString passes nullptr, while an empty one
    // passes a pointer to empty bytes. The bytes live as long as the NarrowText, which covers the
    // whole export call.
    explicit NarrowText(const QString& text) : isNull(text.isNull()), bytes(text.toLocal8Bit()) {}
    const char* get() const { return isNull ? nullptr : bytes.constData(); }
    bool isNull;
    QByteArray bytes;
};

} // namespace

EngineLibrary::EngineLibrary(QString path) : m_path(std::move(path)), m_library(m_path)
{
    // This resolves every symbol at load time, the same as RTLD_NOW in EnginePreloader, so loading
    // an already preloaded library only takes another reference.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

bool EngineLibrary::load()
{
    // The result is kept because lookup(), has() and passTrustedCaFile() all refuse to act until a
    // load has succeeded.
    m_loaded = m_library.load();
    if (!m_loaded) {
        qCDebug(lcEngine) << "cannot load" << m_path << m_library.errorString();
        return false;
    }
    // The folder goes over only when one was set, in the file system's encoding. An empty folder,
    // or an engine without the export, leaves the choice to the engine.
    if (!m_temporaryFolder.isEmpty()) {
        const QByteArray folder = QFile::encodeName(m_temporaryFolder);
        if (auto setFolder = lookup<decltype(&::dll_setTemporaryFolder)>("dll_setTemporaryFolder"))
            setFolder(folder.constData());
    }
    // A CA file set before the load succeeded is handed over here.
    passTrustedCaFile();
    return true;
}

bool EngineLibrary::isLoaded() const
{
    return m_loaded;
}

bool EngineLibrary::has(const char* exportName) const
{
    // Unlike lookup(), this only asks and writes no debug line when the export is absent.
    return m_loaded && m_library.resolve(exportName) != nullptr;
}

template <typename Function> Function EngineLibrary::lookup(const char* exportName) const
{
    if (!m_loaded)
        return nullptr;
    // The function type comes from the header's declaration through decltype. Nothing checks that
    // the library's export really has that signature.
    auto function = reinterpret_cast<Function>(m_library.resolve(exportName));
    if (!function)
        qCDebug(lcEngine) << "the engine library does not export" << exportName;
    return function;
}

// Expands to an if statement whose body is the call, so the semicolon at each use ends the call. A
// missing export is skipped with only the debug line from lookup().
#define QUARN_CALL(name, ...)                                                                                \
    if (auto function = lookup<decltype(&::name)>(#name))                                                    \
    function(__VA_ARGS__)

// Must be the last statement of a function returning int. For example, makeCall() on a library
// without dll_makeCall returns -1.
#define QUARN_CALL_RESULT(name, ...)                                                                         \
    if (auto function = lookup<decltype(&::name)>(#name))                                                    \
        return function(__VA_ARGS__);                                                                        \
    return -1

void EngineLibrary::init(int size, int sprt)
{
    QUARN_CALL(dll_init, size, sprt);
}

int EngineLibrary::registerAccount(const QString& id, const QString& registrar, const QString& realm,
                                   const QString& user, const QString& password, const QString& proxy,
                                   int one, int rereg, int rtrp, int keep, int udp)
{
    // All six converted texts stay alive until the export returns, because the macro's return
    // happens inside their scope.
    const NarrowText i(id), r(registrar), rl(realm), u(user), pw(password), px(proxy);
    QUARN_CALL_RESULT(dll_registerAccount, i.get(), r.get(), rl.get(), u.get(), pw.get(), px.get(), one,
                      rereg, rtrp, keep, udp);
}

void EngineLibrary::shutdown()
{
    QUARN_CALL(dll_shutdown);
}

QString EngineLibrary::version() const
{
    if (auto function = lookup<decltype(&::dll_version)>("dll_version")) {
        // A null text from the engine gives the same null QString as a missing export.
        if (const char* text = function())
            return QString::fromLocal8Bit(text);
    }
    return {};
}

int EngineLibrary::transferredCallOf(int callId)
{
    if (auto function = lookup<decltype(&::dll_transferredCallOf)>("dll_transferredCallOf"))
        return std::max(function(callId), 0);
    return 0;
}

void EngineLibrary::setTrustedCaFile(const QString& path)
{
    // The path is kept even before the library loads, so that load() can pass it then.
    m_trustedCaFile = path;
    passTrustedCaFile();
}

void EngineLibrary::passTrustedCaFile()
{
    // Only a CA file of the run's own is worth telling: the engine trusts the system's store by itself.
    if (m_trustedCaFile.isEmpty() || !m_loaded)
        return;
    // The path is encoded the way the file system expects.
    const QByteArray path = QFile::encodeName(m_trustedCaFile);
    QUARN_CALL(dll_setTrustedCaFile, path.constData());
}

bool EngineLibrary::callEncrypted(int callId)
{
    if (auto function = lookup<decltype(&::dll_callEncryption)>("dll_callEncryption"))
        return function(callId) == 1;
    return false;
}

void EngineLibrary::answerTransferRequest(int callId, bool accept)
{
    // The bool becomes the 1/0 that the C interface takes.
    QUARN_CALL(dll_answerTransferRequest, callId, accept ? 1 : 0);
}

void EngineLibrary::setSIPEncryptionConfiguration(int on, int k2, int k1)
{
    QUARN_CALL(dll_setSIPEncryptionConfiguration, on, k2, k1);
}

void EngineLibrary::setRTPEncryptionConfiguration(int on, int k2, int k1, int one, int p2, int p3, int p1)
{
    QUARN_CALL(dll_setRTPEncryptionConfiguration, on, k2, k1, one, p2, p3, p1);
}

void EngineLibrary::setSIPEncryptionConfiguration2(int on, const QByteArray& key)
{
    // constData() points at the QByteArray's bytes, which it always ends with a terminating zero.
    QUARN_CALL(dll_setSIPEncryptionConfiguration2, on, key.constData());
}

void EngineLibrary::setRTPEncryptionConfiguration2(int on, const QByteArray& key)
{
    QUARN_CALL(dll_setRTPEncryptionConfiguration2, on, key.constData());
}

void EngineLibrary::newSetSIPEncryptionConfiguration(int on, int k2, int k1, int k3)
{
    QUARN_CALL(dll_new_setSIPEncryptionConfiguration, on, k2, k1, k3);
}

void EngineLibrary::setNewRTPEncryptionConfiguration(int on, int k2, int k1, int k3, int one, int p2, int p3,
                                                     int p1)
{
    QUARN_CALL(dll_set_new_RTPEncryptionConfiguration, on, k2, k1, k3, one, p2, p3, p1);
}

void EngineLibrary::setCodecPriority(const QString& codec, int priority)
{
    const NarrowText c(codec);
    QUARN_CALL(dll_setCodecPriority, c.get(), priority);
}

int EngineLibrary::makeCall(int accountId, const QString& uri)
{
    const NarrowText u(uri);
    QUARN_CALL_RESULT(dll_makeCall, accountId, u.get());
}

void EngineLibrary::answerCall(int callId, int code)
{
    QUARN_CALL(dll_answerCall, callId, code);
}

void EngineLibrary::releaseCall(int callId)
{
    QUARN_CALL(dll_releaseCall, callId);
}

void EngineLibrary::holdCall(int callId)
{
    QUARN_CALL(dll_holdCall, callId);
}

void EngineLibrary::retrieveCall(int callId)
{
    QUARN_CALL(dll_retrieveCall, callId);
}

void EngineLibrary::xferCall(int callId, const QString& destination)
{
    const NarrowText d(destination);
    QUARN_CALL(dll_xferCall, callId, d.get());
}

void EngineLibrary::callConference(int callId)
{
    QUARN_CALL(dll_callConference, callId);
}

void EngineLibrary::dialDtmf(int callId, const QString& digit, int one)
{
    const NarrowText d(digit);
    QUARN_CALL(dll_dialDtmf, callId, d.get(), one);
}

void EngineLibrary::setRegStateCallback(QuarnRegStateCallback callback)
{
    QUARN_CALL(onRegStateCallback, callback);
}

void EngineLibrary::setCallStateCallback(QuarnCallStateCallback callback)
{
    QUARN_CALL(onCallStateCallback, callback);
}

void EngineLibrary::setCallIncomingCallback(QuarnCallIncomingCallback callback)
{
    // Unlike the other callback exports, this one's name has no Callback suffix.
    QUARN_CALL(onCallIncoming, callback);
}

void EngineLibrary::setDtmfDigitCallback(QuarnDtmfDigitCallback callback)
{
    QUARN_CALL(onDtmfDigitCallback, callback);
}

void EngineLibrary::setCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback)
{
    QUARN_CALL(onCallHoldConfirmCallback, callback);
}

void EngineLibrary::setTransferRequestCallback(QuarnTransferRequestCallback callback)
{
    QUARN_CALL(onTransferRequestCallback, callback);
}

void EngineLibrary::setCallRedirectedCallback(QuarnCallRedirectedCallback callback)
{
    QUARN_CALL(onCallRedirectedCallback, callback);
}

void EngineLibrary::setCallEndReasonCallback(QuarnCallEndReasonCallback callback)
{
    QUARN_CALL(onCallEndReasonCallback, callback);
}

void EngineLibrary::setCallerNameCallback(QuarnCallerNameCallback callback)
{
    QUARN_CALL(onCallerNameCallback, callback);
}

bool loadEngineLibrary(EngineApi& engine, Prompter& prompter)
{
    if (engine.load())
        return true;
    // The failure is only reported, and false lets the caller decide whether to go on without the
    // engine.
    prompter.information(QStringLiteral("Unable to Load DLL"));
    return false;
}

// The C interface of the engine library, as the phone declares it in engine/QuarnEngine.h.
#include "Engine.h"
#include "engine/QuarnEngine.h"

#include <string>

#include <linphone/factory.h>
#include <linphone/logging.h>

namespace {

// Nothing thrown inside (out of memory, a thread that cannot be made) may cross the C interface:
// the phone is not C++ to this library. What fails is reported as the interface allows, or dropped.
template <typename Work> void guarded(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
    }
}

template <typename Work> int guardedResult(Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        return -1;
    }
}

// A host that ends without dll_shutdown (a crash handler, a careless host) still stops the worker
// and removes the private folder: this runs when the library is unloaded or the process exits.
// liblinphone's factory and logging service register their own exit handlers when first used;
// they are used here first, so that those handlers are registered before this one and run after
// it, once the worker no longer turns the core.
struct ShutdownAtExit
{
    ShutdownAtExit()
    {
        guarded([] {
            linphone_factory_get();
            linphone_logging_service_get();
        });
    }
    ~ShutdownAtExit()
    {
        guarded([] { Engine::instance().shutdown(); });
    }
} shutdownAtExit;

std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// The service's own scrambling of SIP and RTP is not something this engine speaks: "on" takes the
// standards' meaning (SIP over TLS, SRTP), and the keys are only noted in the engine's log as given
// or not (never their values). They key nothing.
enum class Layer
{
    Sip,
    Rtp
};

void noteEncryption(Layer layer, const char* what, int on, bool keyGiven)
{
    Engine& engine = Engine::instance();
    if (layer == Layer::Sip)
        engine.setSipEncryption(on == 1);
    else
        engine.setRtpEncryption(on == 1);
    engine.recordEncryption(std::string("encryption setting ") + what + ": on=" + std::to_string(on) +
                            (keyGiven ? ", key given" : ", no key"));
}

} // namespace

extern "C" {

void dll_init(int size, int sprt)
{
    guarded([&] { Engine::instance().init(size, sprt); });
}

int dll_registerAccount(const char* id, const char* registrar, const char* realm, const char* user,
                        const char* password, const char* proxy, int /*one*/, int rereg, int rtrp, int keep,
                        int udp)
{
    return guardedResult([&] {
        AccountSettings settings;
        settings.identity = text(id);
        settings.registrar = text(registrar);
        settings.realm = text(realm);
        settings.user = text(user);
        settings.password = text(password);
        settings.proxy = text(proxy);
        settings.expiry = rereg;
        settings.firstRtpPort = rtrp;
        settings.keepAlive = keep;
        settings.udp = udp == 1;
        return Engine::instance().registerAccount(settings);
    });
}

void dll_shutdown(void)
{
    guarded([&] { Engine::instance().shutdown(); });
}

void dll_setSIPEncryptionConfiguration(int on, int, int)
{
    guarded([&] { noteEncryption(Layer::Sip, "SIP", on, true); });
}

void dll_setRTPEncryptionConfiguration(int on, int, int, int, int, int, int)
{
    guarded([&] { noteEncryption(Layer::Rtp, "RTP", on, true); });
}

void dll_setSIPEncryptionConfiguration2(int on, const char* key)
{
    guarded([&] { noteEncryption(Layer::Sip, "SIP text key", on, key && *key); });
}

void dll_setRTPEncryptionConfiguration2(int on, const char* key)
{
    guarded([&] { noteEncryption(Layer::Rtp, "RTP text key", on, key && *key); });
}

void dll_new_setSIPEncryptionConfiguration(int on, int, int, int)
{
    guarded([&] { noteEncryption(Layer::Sip, "SIP three-part key", on, true); });
}

void dll_set_new_RTPEncryptionConfiguration(int on, int, int, int, int, int, int, int)
{
    guarded([&] { noteEncryption(Layer::Rtp, "RTP three-part key", on, true); });
}

void dll_setCodecPriority(const char* codec, int priority)
{
    guarded([&] { Engine::instance().setCodecPriority(text(codec), priority); });
}

int dll_makeCall(int accountId, const char* uri)
{
    return guardedResult([&] { return Engine::instance().makeCall(accountId, text(uri)); });
}

void dll_answerCall(int callId, int code)
{
    guarded([&] { Engine::instance().answerCall(callId, code); });
}

void dll_releaseCall(int callId)
{
    guarded([&] { Engine::instance().releaseCall(callId); });
}

void dll_holdCall(int callId)
{
    guarded([&] { Engine::instance().holdCall(callId); });
}

void dll_retrieveCall(int callId)
{
    guarded([&] { Engine::instance().retrieveCall(callId); });
}

void dll_xferCall(int callId, const char* destination)
{
    guarded([&] { Engine::instance().transferCall(callId, text(destination)); });
}

void dll_callConference(int callId)
{
    guarded([&] { Engine::instance().conference(callId); });
}

void dll_dialDtmf(int callId, const char* digit, int /*one*/)
{
    guarded([&] { Engine::instance().sendDtmf(callId, text(digit)); });
}

void dll_setTemporaryFolder(const char* folder)
{
    guarded([&] { Engine::instance().setTemporaryFolder(text(folder)); });
}

void dll_setTrustedCaFile(const char* path)
{
    guarded([&] { Engine::instance().setTrustedCaFile(text(path)); });
}

int dll_callEncryption(int callId)
{
    return guardedResult([&] { return Engine::instance().callEncryption(callId); });
}

int dll_transferredCallOf(int callId)
{
    return guardedResult([&] { return Engine::instance().transferredCallOf(callId); });
}

void onRegStateCallback(QuarnRegStateCallback callback)
{
    guarded([&] { Engine::instance().callbacks.regState = callback; });
}

void onCallStateCallback(QuarnCallStateCallback callback)
{
    guarded([&] { Engine::instance().callbacks.callState = callback; });
}

void onCallIncoming(QuarnCallIncomingCallback callback)
{
    guarded([&] { Engine::instance().callbacks.callIncoming = callback; });
}

void onDtmfDigitCallback(QuarnDtmfDigitCallback callback)
{
    guarded([&] { Engine::instance().callbacks.dtmfDigit = callback; });
}

void onCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback)
{
    guarded([&] { Engine::instance().callbacks.holdConfirm = callback; });
}

void onTransferRequestCallback(QuarnTransferRequestCallback callback)
{
    guarded([&] { Engine::instance().callbacks.transferRequest = callback; });
}

void dll_answerTransferRequest(int callId, int accept)
{
    guarded([&] { Engine::instance().answerTransferRequest(callId, accept != 0); });
}

void onCallRedirectedCallback(QuarnCallRedirectedCallback callback)
{
    guarded([&] { Engine::instance().callbacks.callRedirected = callback; });
}

void onCallEndReasonCallback(QuarnCallEndReasonCallback callback)
{
    guarded([&] { Engine::instance().callbacks.endReason = callback; });
}

void onCallerNameCallback(QuarnCallerNameCallback callback)
{
    guarded([&] { Engine::instance().callbacks.callerName = callback; });
}

const char* dll_version(void)
{
    try {
        static const std::string version = std::string("Quarn engine ") + PROJECT_VERSION_TEXT +
                                           " on liblinphone " + text(linphone_core_get_version());
        return version.c_str();
    } catch (...) {
        return "Quarn engine " PROJECT_VERSION_TEXT;
    }
}

} // extern "C"

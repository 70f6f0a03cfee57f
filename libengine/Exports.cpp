// The C interface of the engine library, as the phone declares it in engine/QuarnEngine.h.
#include "Engine.h"
#include "engine/QuarnEngine.h"

#include <string>

namespace {

std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// The service's own scrambling of SIP and RTP is not something this engine speaks: the settings are
// noted in the engine's log (without key material) and change nothing on the wire.
void noteEncryption(const char* what, int on, bool keyGiven)
{
    Engine::instance().recordEncryption(std::string("encryption setting ") + what + ": on=" + std::to_string(on) +
                                        (keyGiven ? ", key given" : ", no key"));
}

} // namespace

extern "C" {

void dll_init(int size, int sprt)
{
    Engine::instance().init(size, sprt);
}

int dll_registerAccount(const char* id, const char* registrar, const char* realm, const char* user,
                        const char* password, const char* proxy, int /*one*/, int rereg, int rtrp, int keep, int udp)
{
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
}

void dll_shutdown(void)
{
    Engine::instance().shutdown();
}

void dll_setSIPEncryptionConfiguration(int on, int, int)
{
    noteEncryption("SIP", on, true);
}

void dll_setRTPEncryptionConfiguration(int on, int, int, int, int, int, int)
{
    noteEncryption("RTP", on, true);
}

void dll_setSIPEncryptionConfiguration2(int on, const char* key)
{
    noteEncryption("SIP text key", on, key && *key);
}

void dll_setRTPEncryptionConfiguration2(int on, const char* key)
{
    noteEncryption("RTP text key", on, key && *key);
}

void dll_new_setSIPEncryptionConfiguration(int on, int, int, int)
{
    noteEncryption("SIP three-part key", on, true);
}

void dll_set_new_RTPEncryptionConfiguration(int on, int, int, int, int, int, int, int)
{
    noteEncryption("RTP three-part key", on, true);
}

void dll_setCodecPriority(const char* codec, int priority)
{
    Engine::instance().setCodecPriority(text(codec), priority);
}

int dll_makeCall(int accountId, const char* uri)
{
    return Engine::instance().makeCall(accountId, text(uri));
}

void dll_answerCall(int callId, int code)
{
    Engine::instance().answerCall(callId, code);
}

void dll_releaseCall(int callId)
{
    Engine::instance().releaseCall(callId);
}

void dll_holdCall(int callId)
{
    Engine::instance().holdCall(callId);
}

void dll_retrieveCall(int callId)
{
    Engine::instance().retrieveCall(callId);
}

void dll_xferCall(int callId, const char* destination)
{
    Engine::instance().transferCall(callId, text(destination));
}

void dll_callConference(int callId)
{
    Engine::instance().conference(callId);
}

void dll_dialDtmf(int callId, const char* digit, int /*one*/)
{
    Engine::instance().sendDtmf(callId, text(digit));
}

void onRegStateCallback(QuarnRegStateCallback callback)
{
    Engine::instance().callbacks.regState = callback;
}

void onCallStateCallback(QuarnCallStateCallback callback)
{
    Engine::instance().callbacks.callState = callback;
}

void onCallIncoming(QuarnCallIncomingCallback callback)
{
    Engine::instance().callbacks.callIncoming = callback;
}

void onDtmfDigitCallback(QuarnDtmfDigitCallback callback)
{
    Engine::instance().callbacks.dtmfDigit = callback;
}

void onCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback)
{
    Engine::instance().callbacks.holdConfirm = callback;
}

const char* dll_version(void)
{
    static const std::string version = std::string("Quarn engine ") + PROJECT_VERSION_TEXT + " on liblinphone " +
                                       linphone_core_get_version();
    return version.c_str();
}

} // extern "C"

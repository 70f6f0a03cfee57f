/*
 * The C interface between the phone and its engine library (Quarn.so).
 *
 * The phone loads the library at run time and looks every export up by name; a missing export is
 * never called. Texts are narrow, in the locale's 8-bit encoding (UTF-8 on current systems).
 * Callbacks are plain C functions that return 1; the engine may call them from its own thread or
 * from inside one of its exports.
 *
 * This header is shared by both sides and must stay valid C.
 */
#ifndef QUARN_ENGINE_H
#define QUARN_ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QUARN_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define QUARN_ENGINE_EXPORT
#endif

/* Callbacks, each handed over with the export of the same name below. */
typedef int (*QuarnRegStateCallback)(int unused, int sipStatus);
typedef int (*QuarnCallStateCallback)(int callId, int state); /* state 1..6 */
typedef int (*QuarnCallIncomingCallback)(int callId, const char* callerUri);
typedef int (*QuarnDtmfDigitCallback)(int callId, int digit);
typedef int (*QuarnCallHoldConfirmCallback)(int callId);

/* Call states reported through QuarnCallStateCallback. */
enum QuarnCallState
{
    QUARN_CALL_CALLING = 1,
    QUARN_CALL_INCOMING = 2,
    QUARN_CALL_RINGING = 3,
    QUARN_CALL_ANSWERED = 4,
    QUARN_CALL_CONNECTED = 5,
    QUARN_CALL_ENDED = 6
};

QUARN_ENGINE_EXPORT void dll_init(int size, int sprt);
QUARN_ENGINE_EXPORT int dll_registerAccount(const char* id, const char* registrar, const char* realm,
                                            const char* user, const char* password, const char* proxy,
                                            int one, int rereg, int rtrp, int keep, int udp);
QUARN_ENGINE_EXPORT void dll_shutdown(void);

QUARN_ENGINE_EXPORT void dll_setSIPEncryptionConfiguration(int on, int k2, int k1);
QUARN_ENGINE_EXPORT void dll_setRTPEncryptionConfiguration(int on, int k2, int k1, int one, int p2, int p3,
                                                           int p1);
QUARN_ENGINE_EXPORT void dll_setSIPEncryptionConfiguration2(int on, const char* key);
QUARN_ENGINE_EXPORT void dll_setRTPEncryptionConfiguration2(int on, const char* key);
QUARN_ENGINE_EXPORT void dll_new_setSIPEncryptionConfiguration(int on, int k2, int k1, int k3);
QUARN_ENGINE_EXPORT void dll_set_new_RTPEncryptionConfiguration(int on, int k2, int k1, int k3, int one,
                                                                int p2, int p3, int p1);

QUARN_ENGINE_EXPORT void dll_setCodecPriority(const char* codec, int priority);

QUARN_ENGINE_EXPORT int dll_makeCall(int accountId, const char* uri);
QUARN_ENGINE_EXPORT void dll_answerCall(int callId, int code);
QUARN_ENGINE_EXPORT void dll_releaseCall(int callId);
QUARN_ENGINE_EXPORT void dll_holdCall(int callId);
QUARN_ENGINE_EXPORT void dll_retrieveCall(int callId);
QUARN_ENGINE_EXPORT void dll_xferCall(int callId, const char* destination);
QUARN_ENGINE_EXPORT void dll_callConference(int callId);
QUARN_ENGINE_EXPORT void dll_dialDtmf(int callId, const char* digit, int one);

QUARN_ENGINE_EXPORT void onRegStateCallback(QuarnRegStateCallback callback);
QUARN_ENGINE_EXPORT void onCallStateCallback(QuarnCallStateCallback callback);
QUARN_ENGINE_EXPORT void onCallIncoming(QuarnCallIncomingCallback callback);
QUARN_ENGINE_EXPORT void onDtmfDigitCallback(QuarnDtmfDigitCallback callback);
QUARN_ENGINE_EXPORT void onCallHoldConfirmCallback(QuarnCallHoldConfirmCallback callback);

/* Additive: the engine's own version text. The phone works without it. */
QUARN_ENGINE_EXPORT const char* dll_version(void);

/* Additive: the call whose far end transferred it (a REFER) to call `callId`, which the engine
   placed as the transfer leg; 0 when `callId` is no transfer leg (or no longer known), -1 when the
   engine is not running. The phone works without it (it then takes a leg for the selected line's). */
QUARN_ENGINE_EXPORT int dll_transferredCallOf(int callId);

/* Additive: the folder in which each following dll_init makes the engine's private folder
   (quarn-engine-XXXXXX, 0700, removed at shutdown); NULL or empty: $TMPDIR, else /tmp. It lets the
   phone give the engine a folder of its own without changing the process environment, which the
   programs it starts would inherit. The phone works without it (the engine then uses $TMPDIR). */
QUARN_ENGINE_EXPORT void dll_setTemporaryFolder(const char* folder);

/* Additive: the trusted CAs (a PEM file) for the TLS proxy of an account whose SIP encryption is
   on; a null or empty path means the system's trust store. Kept across dll_shutdown and dll_init.
   The phone works without it (the engine then trusts the system's store). */
QUARN_ENGINE_EXPORT void dll_setTrustedCaFile(const char* path);

/* Additive: 1 while call `callId`'s media is encrypted (SRTP), 0 when it is not, -1 for a call the
   engine does not know or when it is not running. The phone works without it: it then shows no
   call as encrypted, and so connects no call of a service that asked for encrypted calls. */
QUARN_ENGINE_EXPORT int dll_callEncryption(int callId);

/* Additive: a far end's transfer request and a callee's redirect are questions for the user, never
   calls. The phone works without these (the loader never calls a missing export); an engine whose
   host never hands over QuarnTransferRequestCallback refuses every REFER (603).

   QuarnTransferRequestCallback: the far end of answered call `callId` asks (REFER) that the call be
   transferred to `targetUri` (a sip: address). The engine holds the request unanswered and calls
   nobody until the phone answers it with dll_answerTransferRequest; unanswered for 25 s, or once
   the call ends, the request is refused and a later answer does nothing. One request per call is
   held at a time (another meanwhile gets 491).
   dll_answerTransferRequest: `accept` nonzero places the transfer leg (202, the call held, then a
   call of its own to the target, reported from state 1 and known to dll_transferredCallOf); zero
   refuses the request (603).
   QuarnCallRedirectedCallback: the callee of outgoing call `callId` answered with a redirect (3xx)
   to `targetUri`. The engine does not follow it: the call ends (state 6) right after. */
typedef int (*QuarnTransferRequestCallback)(int callId, const char* targetUri);
typedef int (*QuarnCallRedirectedCallback)(int callId, const char* targetUri);
QUARN_ENGINE_EXPORT void onTransferRequestCallback(QuarnTransferRequestCallback callback);
QUARN_ENGINE_EXPORT void dll_answerTransferRequest(int callId, int accept);
QUARN_ENGINE_EXPORT void onCallRedirectedCallback(QuarnCallRedirectedCallback callback);

/* Additive: why a call ended, told just before its state 6 when the end was no ordinary hang-up:
   `reason` is the SIP status of the far end's final refusal (404, 480, 486, 600, 603, 604 ...), or
   QUARN_CALL_END_MEDIA_LOST when no media came from the far end for about 10 s and the engine ended
   the call. Not told for a call that either side hung up. The phone works without it (every end
   then reads as an ordinary one). */
#define QUARN_CALL_END_MEDIA_LOST 1
typedef int (*QuarnCallEndReasonCallback)(int callId, int reason);
QUARN_ENGINE_EXPORT void onCallEndReasonCallback(QuarnCallEndReasonCallback callback);

/* Additive: the display name the caller's From address carries ("Alice" of "Alice" <sip:100@...>),
   told just before QuarnCallIncomingCallback of the same call and only when it is not empty. It is
   the far end's own text, at most 256 characters (longer From headers are refused before): the
   phone shows it as plain text. The phone works without it (it then shows the number alone). */
typedef int (*QuarnCallerNameCallback)(int callId, const char* displayName);
QUARN_ENGINE_EXPORT void onCallerNameCallback(QuarnCallerNameCallback callback);

#ifdef __cplusplus
}
#endif

#endif /* QUARN_ENGINE_H */

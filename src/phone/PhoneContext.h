#pragma once

#include "phone/CallState.h"
#include "phone/PhoneSession.h"

class BalanceRefresher;
class ConnectionState;
class EngineApi;
class MicrophoneCheck;
class ModalGuard;
class PhoneSounds;
class PhoneTimers;
class PhoneView;
class Prompter;
class RecentCallUpdater;
class Sleeper;

// Everything outside the call model that it works through. All are owned elsewhere and outlive it.
struct PhoneServices
{
    EngineApi& engine;
    PhoneView& view;
    Prompter& prompter;
    ModalGuard& modalGuard;
    PhoneTimers& timers;
    PhoneSounds& sounds;
    ConnectionState& connection;
    MicrophoneCheck& microphone;
    RecentCallUpdater& recentCalls;
    BalanceRefresher& balance;
    Sleeper& sleeper;
};

// The call state, the session values and the services, plus the small steps every operation of the
// call model repeats: the data exchange with the window, the focus, message boxes, timers.
class PhoneContext
{
public:
    explicit PhoneContext(const PhoneServices& services) : services(services) {}

    CallState state;
    PhoneSession session;
    const PhoneServices services;

    LineRecord& active() { return state.active(); }

    // Members to the window: the line check marks, the number label and the encryption mark.
    void push();
    // "Encrypted" on the display while the active line's call is connected with encrypted media.
    void showEncryptionMark();
    // The window to members: the line check marks and `dialString`.
    void pull();

    void focusSink();
    void setStatus(const QString& text);
    void setCaption(const QString& text);
    QString numberText() const;
    bool transferButtonDown() const;

    // A message box of the phone window: the side windows are hidden first and `modalGuard` is set
    // while it is open.
    void showBox(const QString& text);
    // The same, but nothing at all while another of the window's boxes is open.
    void showBoxUnlessGuarded(const QString& text);
    // An OK/Cancel box of the phone window, opened the same way; true for OK.
    bool confirmBox(const QString& text, const QString& title);

    // "sip:" + number + "@" + the registrar address.
    QString addressFor(const QString& number) const;

    void startDurationTimer(int line);
    void stopDurationTimer(int line);
    void startRingTimer();
    void stopRingTimer();
};

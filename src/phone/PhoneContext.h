#pragma once

#include "phone/CallState.h"
#include "phone/PhoneSession.h"

#include <optional>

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

// Everything outside the call model and its window that it works through. All are owned elsewhere
// and outlive it.
struct PhoneServices
{
    EngineApi& engine;
    Prompter& prompter;
    ModalGuard& modalGuard;
    PhoneSounds& sounds;
    ConnectionState& connection;
    MicrophoneCheck& microphone;
    RecentCallUpdater& recentCalls;
    Sleeper& sleeper;
};

// The phone window's side of the call model: its face, its timers and its balance line. They are
// parts of the window, which is built after the model and hands them over once it stands.
struct CallModelView
{
    PhoneView& view;
    PhoneTimers& timers;
    BalanceRefresher& balance;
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

    // The window's parts from its construction to its destruction; no operation runs without them.
    void attachView(const CallModelView& view) { m_view.emplace(view); }
    void detachView() { m_view.reset(); }
    PhoneView& view() const { return m_view.value().view; }
    PhoneTimers& timers() const { return m_view.value().timers; }
    BalanceRefresher& balance() const { return m_view.value().balance; }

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

private:
    std::optional<CallModelView> m_view;
};

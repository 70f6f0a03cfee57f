#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class DesktopNotifications;

// The notice of an offered call whenever the phone window is not the active window: the caller (the
// contact's name when known, else the number with the name the caller sent) with Answer and Decline, which
// run the call and end operations; a click on the notice itself brings the phone forward. A call answered
// from the notice gets a notice of its own with Hang Up for as long as it is connected and the window stays
// out of the way. Each notice is withdrawn when its call moves on or the window becomes active; one the user
// dismissed is not shown again for the same call.
class IncomingCallNotifier : public QObject
{
    Q_OBJECT
public:
    struct Offer
    {
        int callId = -1; // -1: no call is offered
        QString caller;  // the caller's number
        QString name;    // the display name the caller sent, as the phone shows it; may be empty
    };

    struct Phone
    {
        std::function<Offer()> offeredCall;
        std::function<bool()> windowAway; // not the active window
        std::function<std::optional<QString>(const QString& number)> contactName;
        std::function<void(int callId)> answer;
        std::function<void(int callId)> decline; // also hangs up a connected call
        std::function<bool(int callId)> connected;
        std::function<void()> bringForward;
    };

    IncomingCallNotifier(DesktopNotifications& notifications, Phone phone, QObject* parent = nullptr);

    // Brings the notice in line with the phone; runs on its own every few hundred milliseconds for as
    // long as a call is offered or a notice is up, and not at all otherwise.
    // Call after every call event (a call's start is not looked for meanwhile).
    void update();
    // Whether it runs on its own now.
    bool following() const { return m_poll.isActive(); }

private:
    enum class Kind
    {
        None,
        Offered,
        Answered
    };
    struct Notice
    {
        Kind kind = Kind::None;
        int callId = -1;
        bool operator==(const Notice&) const = default;
    };

    Notice wanted();
    void show(const Notice& notice);
    void withdraw();
    void act(int handle, const QString& key);

    DesktopNotifications& m_notifications;
    Phone m_phone;
    QTimer m_poll;
    int m_handle = 0; // the notice on screen, 0 when none
    Notice m_shown;
    Notice m_dismissed;
    int m_answeredCallId = -1; // answered from a notice, while connected
    QString m_answeredCaller;
};

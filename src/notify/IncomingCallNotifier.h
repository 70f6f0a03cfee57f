#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class DesktopNotifications;

// The notice of an offered call while the phone window is minimized or hidden: the caller (the
// contact's name when known) with Answer and Decline, which run the call and end operations. It is
// withdrawn when the call stops being offered or the window comes back; one the user dismissed is
// not shown again for the same call.
class IncomingCallNotifier : public QObject
{
    Q_OBJECT
public:
    struct Offer
    {
        int callId = -1; // -1: no call is offered
        QString caller;  // the caller's number
    };

    struct Phone
    {
        std::function<Offer()> offeredCall;
        std::function<bool()> windowAway; // minimized or hidden
        std::function<std::optional<QString>(const QString& number)> contactName;
        std::function<void(int callId)> answer;
        std::function<void(int callId)> decline;
    };

    IncomingCallNotifier(DesktopNotifications& notifications, Phone phone, QObject* parent = nullptr);

    // Brings the notice in line with the phone; runs on its own every few hundred milliseconds.
    void update();

private:
    void withdraw();
    void act(int handle, const QString& key);

    DesktopNotifications& m_notifications;
    Phone m_phone;
    QTimer m_poll;
    int m_handle = 0;      // the notice on screen, 0 when none
    int m_callId = -1;     // the call it is about
    int m_dismissedCallId = -1;
};

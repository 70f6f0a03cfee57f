#include "notify/IncomingCallNotifier.h"

#include "notify/DesktopNotifications.h"

namespace {

const QString kAnswer = QStringLiteral("answer");
const QString kDecline = QStringLiteral("decline");

} // namespace

IncomingCallNotifier::IncomingCallNotifier(DesktopNotifications& notifications, Phone phone, QObject* parent)
    : QObject(parent), m_notifications(notifications), m_phone(std::move(phone))
{
    connect(&m_notifications, &DesktopNotifications::actionInvoked, this, &IncomingCallNotifier::act);
    connect(&m_notifications, &DesktopNotifications::dismissed, this, [this](int handle) {
        if (handle != m_handle)
            return;
        m_dismissedCallId = m_callId;
        m_handle = 0;
        m_callId = -1;
    });
    m_poll.setInterval(250);
    connect(&m_poll, &QTimer::timeout, this, &IncomingCallNotifier::update);
    m_poll.start();
}

void IncomingCallNotifier::update()
{
    const Offer offer = m_phone.offeredCall();
    const int wanted = offer.callId != -1 && offer.callId != m_dismissedCallId && m_phone.windowAway() ? offer.callId : -1;
    if (wanted == m_callId)
        return;
    withdraw();
    if (wanted == -1)
        return;
    const std::optional<QString> name = m_phone.contactName(offer.caller);
    const QString caller = name && !name->isEmpty() ? *name : offer.caller;
    m_callId = wanted;
    m_handle = m_notifications.show(QStringLiteral("Incoming call"), caller,
                                    {kAnswer, QStringLiteral("Answer"), kDecline, QStringLiteral("Decline")});
}

void IncomingCallNotifier::withdraw()
{
    if (m_handle)
        m_notifications.withdraw(m_handle);
    m_handle = 0;
    m_callId = -1;
}

void IncomingCallNotifier::act(int handle, const QString& key)
{
    if (handle != m_handle)
        return;
    const int callId = m_callId;
    // The call may have ended while the notice was up; the phone is asked only about the call offered now.
    const bool stillOffered = m_phone.offeredCall().callId == callId;
    withdraw();
    m_dismissedCallId = callId;
    if (!stillOffered)
        return;
    if (key == kAnswer)
        m_phone.answer(callId);
    else if (key == kDecline)
        m_phone.decline(callId);
}

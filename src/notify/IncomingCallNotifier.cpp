#include "notify/IncomingCallNotifier.h"

#include "notify/DesktopNotifications.h"

namespace {

const QString kAnswer = QStringLiteral("answer");
const QString kDecline = QStringLiteral("decline");
const QString kHangUp = QStringLiteral("hangup");
// The key servers invoke for a click on the notice itself.
const QString kDefault = QStringLiteral("default");

} // namespace

IncomingCallNotifier::IncomingCallNotifier(DesktopNotifications& notifications, Phone phone, QObject* parent)
    : QObject(parent), m_notifications(notifications), m_phone(std::move(phone))
{
    connect(&m_notifications, &DesktopNotifications::actionInvoked, this, &IncomingCallNotifier::act);
    connect(&m_notifications, &DesktopNotifications::dismissed, this, [this](int handle) {
        if (handle != m_handle)
            return;
        m_dismissed = m_shown;
        m_handle = 0;
        m_shown = {};
    });
    m_poll.setInterval(250);
    connect(&m_poll, &QTimer::timeout, this, &IncomingCallNotifier::update);
}

IncomingCallNotifier::Notice IncomingCallNotifier::wanted()
{
    if (m_answeredCallId != -1 && !m_phone.connected(m_answeredCallId))
        m_answeredCallId = -1;
    if (!m_phone.windowAway())
        return {};
    const Offer offer = m_phone.offeredCall();
    Notice notice;
    if (offer.callId != -1)
        notice = {Kind::Offered, offer.callId};
    else if (m_answeredCallId != -1)
        notice = {Kind::Answered, m_answeredCallId};
    return notice == m_dismissed ? Notice{} : notice;
}

void IncomingCallNotifier::update()
{
    const Notice notice = wanted();
    if (notice != m_shown) {
        withdraw();
        if (notice.kind != Kind::None)
            show(notice);
    }
    // Without an offered call, a call answered from a notice or a notice up, only a call event can
    // bring one: the window thread need not wake for it meanwhile.
    const bool needed = m_handle != 0 || m_answeredCallId != -1 || m_phone.offeredCall().callId != -1;
    if (!needed)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

void IncomingCallNotifier::show(const Notice& notice)
{
    QString caller = m_answeredCaller;
    if (notice.kind == Kind::Offered) {
        const Offer offer = m_phone.offeredCall();
        const std::optional<QString> contact = m_phone.contactName(offer.caller);
        if (contact && !contact->isEmpty())
            caller = *contact;
        else if (!offer.name.isEmpty())
            caller = QStringLiteral("%1 (%2)").arg(offer.name, offer.caller);
        else
            caller = offer.caller;
        m_answeredCaller = caller;
    }
    m_shown = notice;
    if (notice.kind == Kind::Offered) {
        m_handle = m_notifications.show(DesktopNotifications::Kind::IncomingCall,
                                        QStringLiteral("Incoming call"), caller,
                                        {kDefault, QStringLiteral("Show"), kAnswer, QStringLiteral("Answer"),
                                         kDecline, QStringLiteral("Decline")});
    } else {
        m_handle = m_notifications.show(
            DesktopNotifications::Kind::IncomingCall, QStringLiteral("Call in progress"), caller,
            {kDefault, QStringLiteral("Show"), kHangUp, QStringLiteral("Hang Up")});
    }
}

void IncomingCallNotifier::withdraw()
{
    if (m_handle)
        m_notifications.withdraw(m_handle);
    m_handle = 0;
    m_shown = {};
}

void IncomingCallNotifier::act(int handle, const QString& key)
{
    if (handle != m_handle)
        return;
    const Notice notice = m_shown;
    if (key == kDefault) {
        // The window comes forward and takes over; the notice goes with the next update.
        m_phone.bringForward();
        return;
    }
    // The call may have moved on while the notice was up; the phone is asked only about the call
    // the notice is about, in the state the notice showed.
    const bool current = notice.kind == Kind::Offered ? m_phone.offeredCall().callId == notice.callId
                                                      : m_phone.connected(notice.callId);
    withdraw();
    m_dismissed = notice;
    if (!current)
        return;
    if (notice.kind == Kind::Offered && key == kAnswer) {
        m_phone.answer(notice.callId);
        m_answeredCallId = notice.callId;
    } else if ((notice.kind == Kind::Offered && key == kDecline) ||
               (notice.kind == Kind::Answered && key == kHangUp)) {
        m_phone.decline(notice.callId);
    }
}

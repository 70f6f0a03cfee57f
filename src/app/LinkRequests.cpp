#include "app/LinkRequests.h"

#include <utility>

LinkRequests::LinkRequests(Phone phone, int registrationGraceMilliseconds, QObject* parent)
    : QObject(parent), m_phone(std::move(phone)), m_grace(registrationGraceMilliseconds)
{
    m_poll.setInterval(200);
    connect(&m_poll, &QTimer::timeout, this, &LinkRequests::poll);
    // Watches for the sign-in from the start, so that the grace counts from it and not from a request.
    m_poll.start();
}

void LinkRequests::request(const QString& address)
{
    if (!address.isEmpty() || !m_pending)
        m_address = address;
    m_pending = true;
    m_poll.start();
    poll();
}

void LinkRequests::poll()
{
    if (!m_phone.signedIn()) {
        m_signedInFor.invalidate();
        return;
    }
    if (!m_signedInFor.isValid())
        m_signedInFor.start();
    const bool graceOver = m_signedInFor.hasExpired(m_grace);
    if (m_pending && (m_address.isEmpty() || m_phone.registered() || graceOver)) {
        m_pending = false;
        const QString address = std::exchange(m_address, QString());
        m_phone.deliver(address);
    }
    if (!m_pending && graceOver)
        m_poll.stop();
}

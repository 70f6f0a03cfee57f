/*
 * Remembers a show request and the latest address, then checks every 200 ms until both are
 * handled: the window comes forward once, and the address is offered once the phone is signed in
 * and free.
 */
#include "app/LinkRequests.h"

#include <utility>

LinkRequests::LinkRequests(Phone phone, QObject* parent) : QObject(parent), m_phone(std::move(phone))
{
    m_poll.setInterval(200);
    connect(&m_poll, &QTimer::timeout, this, &LinkRequests::poll);
}

void LinkRequests::request(const QString& address)
{
    // An empty address keeps any address that is already waiting.
    if (!address.isEmpty())
        m_address = address;
    m_showPending = true;
    m_poll.start();
    poll();
}

void LinkRequests::poll()
{
    if (std::exchange(m_showPending, false))
        m_phone.bringForward();
    if (!m_phone.signedIn())
        return;
    if (!m_address.isEmpty() && !m_phone.mustWait())
        m_phone.offer(std::exchange(m_address, QString()));
    if (!pending())
        m_poll.stop();
}

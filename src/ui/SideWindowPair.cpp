/*
 * Holds the contacts and recent-calls windows as one SideWindows: each call goes to both, with
 * contacts set up first, recent calls hidden first, and either window's open box counting.
 */
#include "ui/SideWindowPair.h"

SideWindowPair::SideWindowPair(RecentCalls& calls, ContactBook& book, SideWindowHost& host,
                               Prompter& prompter)
    : m_contacts(book, host, prompter), m_calls(calls, host, prompter)
{
}

void SideWindowPair::setUp(const DataFolder& folder)
{
    m_contacts.setUp(folder);
    m_calls.setUp(folder);
}

void SideWindowPair::hideAll()
{
    m_calls.hide();
    m_contacts.hide();
}

bool SideWindowPair::multipleCallsBoxOpen() const
{
    return m_calls.multipleCallsBoxOpen() || m_contacts.multipleCallsBoxOpen();
}

#pragma once

#include "ui/SideWindows.h"
#include "ui/contacts/CContact.h"
#include "ui/history/CCall.h"

class ContactBook;
class DataFolder;
class Prompter;
class RecentCalls;
class SideWindowHost;

// The recent-calls and contacts windows, made hidden together and driven by the phone window.
class SideWindowPair : public SideWindows
{
public:
    SideWindowPair(RecentCalls& calls, ContactBook& book, SideWindowHost& host, Prompter& prompter);

    // The set-ups, contacts first: each loads its file and fills its tree.
    void setUp(const DataFolder& folder);
    // Both windows belong to the phone window (`owner`).
    void setOwner(QWidget* owner)
    {
        m_calls.setOwner(owner);
        m_contacts.setOwner(owner);
    }

    CCall& recentCallsWindow() { return m_calls; }
    CContact& contactsWindow() { return m_contacts; }

    void showRecentCallsAt(const QPoint& topLeft) override { m_calls.showAt(topLeft); }
    void showContactsAt(const QPoint& topLeft) override { m_contacts.showAt(topLeft); }
    void showRecentCalls() override { m_calls.showWhereItWas(); }
    void showContacts() override { m_contacts.showWhereItWas(); }
    void hideAll() override;
    bool multipleCallsBoxOpen() const override;

private:
    CContact m_contacts;
    CCall m_calls;
};

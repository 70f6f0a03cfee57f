// The phone window as host of the recent-calls and contacts windows.
#include "ui/phone/PhoneSideWindowHost.h"

#include "phone/PhoneTexts.h"
#include "ui/SideWindows.h"
#include "ui/controls/SkinButton.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

// The registration check comes first and shows its message box. A phone without side windows then
// returns false with no message.
bool PhoneSideWindowHost::sideWindowsReady()
{
    if (!m_window.model().state().phoneReady) {
        m_window.model().context().showBox(notRegisteredText);
        return false;
    }
    return m_window.services().sideWindows != nullptr;
}

void PhoneSideWindowHost::showRecentCallsWindow()
{
    if (!sideWindowsReady())
        return;
    // The recent-calls window opens 273 px left of the phone's x: a phone at x = 500 puts it at x
    // = 227, level with the phone's top.
    m_window.services().sideWindows->showRecentCallsAt(QPoint(m_window.x() - 273, m_window.y()));
    // The "<<" button stays hidden while the window is open; recentCallsClosed shows it again.
    m_window.face().showRecentCalls->hide();
}

void PhoneSideWindowHost::showContactsWindow()
{
    if (!sideWindowsReady())
        return;
    // The contacts window opens one pixel past the phone's right edge: x = 500 with width 300
    // gives x = 801.
    m_window.services().sideWindows->showContactsAt(
        QPoint(m_window.x() + m_window.width() + 1, m_window.y()));
    m_window.face().showContacts->hide();
    m_window.view().focusSink();
}

void PhoneSideWindowHost::showRecentCallsAgain()
{
    // Unlike the first opening, this skips the registration check and only needs side windows to
    // exist.
    if (SideWindows* side = m_window.services().sideWindows) {
        side->showRecentCalls();
        m_window.face().showRecentCalls->hide();
    }
}

void PhoneSideWindowHost::showContactsAgain()
{
    if (SideWindows* side = m_window.services().sideWindows) {
        side->showContacts();
        m_window.face().showContacts->hide();
    }
}

bool PhoneSideWindowHost::activeLineBusy() const
{
    return m_window.model().state().active().busy();
}

bool PhoneSideWindowHost::readyToCall() const
{
    return m_window.model().state().phoneReady;
}

void PhoneSideWindowHost::setNumberDisplay(const QString& number)
{
    // The side window's number goes through the number entry, the same as a number the user types.
    m_window.model().numberEntry().putNumber(number);
}

void PhoneSideWindowHost::setNameDisplay(const QString& name)
{
    m_window.view().setLabelText(PhoneLabel::PhoneName, name);
}

void PhoneSideWindowHost::dial()
{
    m_window.model().calls().call();
}

void PhoneSideWindowHost::recentCallsClosed()
{
    m_window.face().showRecentCalls->show();
}

void PhoneSideWindowHost::contactsClosed()
{
    m_window.face().showContacts->show();
}

#pragma once

#include "ui/SideWindowHost.h"

class CKivSoftPhoneDlg;

// The phone window as host of the recent-calls and contacts windows: it opens them beside itself and
// takes the numbers they place calls to.
class PhoneSideWindowHost : public SideWindowHost
{
public:
    explicit PhoneSideWindowHost(CKivSoftPhoneDlg& window) : m_window(window) {}

    // Buttons 1231 and 1233: the window opens beside the phone, left or right.
    void showRecentCallsWindow();
    void showContactsWindow();
    // Buttons "<<" and ">>": the window opens where it last was.
    void showRecentCallsAgain();
    void showContactsAgain();

    bool activeLineBusy() const override;
    bool readyToCall() const override;
    void setNumberDisplay(const QString& number) override;
    void setNameDisplay(const QString& name) override;
    void dial() override;
    void recentCallsClosed() override;
    void contactsClosed() override;

private:
    // False (after the box says so) until the phone is registered, and without side windows.
    bool sideWindowsReady();

    CKivSoftPhoneDlg& m_window;
};

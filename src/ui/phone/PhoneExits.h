#pragma once

#include "enginesetup/ExitSequence.h"

class CKivSoftPhoneDlg;
class QEventLoop;

// The phone window's side of the ways out: its run from showing to leaving, and what leaving does
// to the window, its tray icon and the boxes over it. The steps are the exit sequence's.
class PhoneExits : public ExitSequence::View
{
public:
    PhoneExits(CKivSoftPhoneDlg& window, ExitSequence& sequence) : m_window(window), m_sequence(sequence) {}

    // The window's own run, from its showing to its way out; the engine is shut down after it.
    void run();

    // ExitSequence::View
    AccountRecord account() const override;
    bool sideWindowBoxOpen() const override;
    void leaveWindow() override;
    void endOpenBoxes() override;
    void quitApplication() override;

private:
    CKivSoftPhoneDlg& m_window;
    ExitSequence& m_sequence;
    QEventLoop* m_runLoop = nullptr; // while run() runs
};

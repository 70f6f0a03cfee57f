// The phone window's side of the ways out: its run, and what leaving does to its widgets.
#include "ui/phone/PhoneExits.h"

#include "enginesetup/LoginDialogAccess.h"
#include "phone/PhoneTimers.h"
#include "ui/SideWindows.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSystemTrayIcon>

AccountRecord PhoneExits::account() const
{
    return m_window.account();
}

bool PhoneExits::sideWindowBoxOpen() const
{
    SideWindows* side = m_window.services().sideWindows;
    return side && side->multipleCallsBoxOpen();
}

void PhoneExits::run()
{
    if (!m_sequence.leaving()) {
        // The window runs its own loop until it closes, but it blocks no other window: the side
        // windows beside it and the tray icon must take clicks while it is up.
        if (!m_window.services().loginDialog.reopenedFromPhone())
            m_window.show();
        QEventLoop loop;
        m_runLoop = &loop;
        loop.exec();
        m_runLoop = nullptr;
    }
    // Whatever ended the run, the registration must not outlive the phone.
    m_sequence.shutdownEngine();
    m_window.trayIcon()->hide();
}

void PhoneExits::leaveWindow()
{
    m_window.trayIcon()->hide();
    m_window.phoneTimers().stop(PhoneTimers::kConnectivity);
    m_window.view().hideSideWindows();
    m_window.hide();
    // An Account Login dialog still open (the tray's Exit, a refusal or the session's end came
    // meanwhile) goes with the program, as cancelled: left open, its close would put the previous
    // account back, signing in again in a program that is ending.
    if (auto* login = qobject_cast<QDialog*>(m_window.accountLoginWindow()))
        login->done(QDialog::Rejected);
    if (m_runLoop)
        m_runLoop->quit();
}

void PhoneExits::endOpenBoxes()
{
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &m_window)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

void PhoneExits::quitApplication()
{
    QCoreApplication::exit(0);
}

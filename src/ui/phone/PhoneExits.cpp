// Every way out of the phone window: the commands, the end of the process, save and shut down.
#include "ui/phone/PhoneExits.h"

#include "common/EndingNotice.h"
#include "contacts/ContactBook.h"
#include "engine/EngineApi.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/RegistrationFlags.h"
#include "history/ExitSave.h"
#include "history/RecentCalls.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneTimers.h"
#include "ui/SideWindows.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSystemTrayIcon>

PhoneExits::PhoneExits(CKivSoftPhoneDlg& window)
    : m_window(window), m_rules(window.model().context(), *this)
{
}

void PhoneExits::closeCommand()
{
    m_rules.close();
}

void PhoneExits::exitCommand()
{
    m_rules.exit();
}

void PhoneExits::escapeCommand()
{
    m_rules.escape();
}

bool PhoneExits::sideWindowBoxOpen() const
{
    SideWindows* side = m_window.services().sideWindows;
    return side && side->multipleCallsBoxOpen();
}

void PhoneExits::run()
{
    if (!m_leaving) {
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
    shutdownEngine();
    m_window.trayIcon()->hide();
}

void PhoneExits::closeWithoutAccount()
{
    const PhoneWindowServices& services = m_window.services();
    saveContactsAndCallLog(services.dataFolder, services.contactBook.contacts(), services.recentCalls.log());
    leave();
}

void PhoneExits::saveAndExit()
{
    if (m_leaving || !m_started)
        return;
    const PhoneWindowServices& services = m_window.services();
    const ExitSave saved = saveFilesForExit(services.dataFolder, services.contactBook.contacts(),
                                            services.recentCalls.log(), m_window.account(), services.secrets);
    if (saved == ExitSave::FolderMissing)
        return; // nothing could be saved: the phone keeps running
    leave();
}

void PhoneExits::terminate(const QString& reason)
{
    tellEnding(reason);
    m_window.services().flags.programEnding = true;
    // Save first and leave at once: whoever ends the process does not wait for long. The engine's
    // shutdown takes the registration away.
    if (m_started) {
        saveAndExit();
        if (!m_leaving)
            leave(); // the files could not be written, but the process is ending anyway
    } else {
        shutdownEngine();
        QCoreApplication::exit(0);
    }
    // Boxes and dialogs still open end as cancelled, without their own way out: a login dialog's
    // close would put the previous account back first (a provisioning exchange, a registration,
    // a wait), long after the session manager has given up on the phone.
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

void PhoneExits::leave()
{
    m_leaving = true;
    m_window.services().flags.programEnding = true;
    shutdownEngine();
    m_window.trayIcon()->hide();
    m_window.phoneTimers().stop(PhoneTimers::kConnectivity);
    m_window.view().hideSideWindows();
    m_window.hide();
    // An Account Login dialog still open (the tray's Exit, a refusal or the session's end came
    // meanwhile) goes with the program, as cancelled: left open, its close would put the previous
    // account back, signing in again in a program that is ending.
    if (auto* login = qobject_cast<QDialog*>(m_window.signIn().openLoginWindow()))
        login->done(QDialog::Rejected);
    if (m_runLoop)
        m_runLoop->quit();
}

void PhoneExits::shutdownEngine()
{
    if (m_engineShutDown)
        return;
    m_engineShutDown = true;
    m_window.services().engine.shutdown();
}

void PhoneExits::closePhoneWindow()
{
    if (m_leaving)
        return;
    tellEnding(QStringLiteral("the service refused the account"));
    saveAndExit();
}

void PhoneExits::showMessage(const QString& text)
{
    m_window.model().context().showBoxUnlessGuarded(text);
}

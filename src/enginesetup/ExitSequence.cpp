// Every way out of the phone window: the commands, the end of the process, save and shut down.
#include "enginesetup/ExitSequence.h"

#include "common/EndingNotice.h"
#include "engine/EngineApi.h"
#include "enginesetup/RegistrationFlags.h"
#include "phone/PhoneContext.h"

ExitSequence::ExitSequence(PhoneContext& context, EngineApi& engine, RegistrationFlags& flags, Files& files,
                           View& view)
    : m_context(context), m_engine(engine), m_flags(flags), m_files(files), m_view(view),
      m_rules(context, *this)
{
}

void ExitSequence::closeCommand()
{
    m_rules.close();
}

void ExitSequence::exitCommand()
{
    m_rules.exit();
}

void ExitSequence::escapeCommand()
{
    m_rules.escape();
}

void ExitSequence::closeWithoutAccount()
{
    m_files.saveWithoutAccount();
    leave();
}

void ExitSequence::saveAndExit()
{
    if (m_leaving || !m_started)
        return;
    if (!m_files.save(m_view.account()))
        return; // nothing could be saved: the phone keeps running
    leave();
}

void ExitSequence::terminate(const QString& reason)
{
    tellEnding(reason);
    m_flags.programEnding = true;
    // Save first and leave at once: whoever ends the process does not wait for long. The engine's
    // shutdown takes the registration away.
    if (m_started) {
        saveAndExit();
        if (!m_leaving)
            leave(); // the files could not be written, but the process is ending anyway
    } else {
        shutdownEngine();
        m_view.quitApplication();
    }
    // A login dialog's close would put the previous account back first (a provisioning exchange,
    // a registration, a wait), long after the session manager has given up on the phone.
    m_view.endOpenBoxes();
}

void ExitSequence::leave()
{
    m_leaving = true;
    m_flags.programEnding = true;
    shutdownEngine();
    m_view.leaveWindow();
}

void ExitSequence::shutdownEngine()
{
    if (m_engineShutDown)
        return;
    m_engineShutDown = true;
    m_engine.shutdown();
}

void ExitSequence::closePhoneWindow()
{
    if (m_leaving)
        return;
    tellEnding(QStringLiteral("the service refused the account"));
    saveAndExit();
}

void ExitSequence::showMessage(const QString& text)
{
    m_context.showBoxUnlessGuarded(text);
}

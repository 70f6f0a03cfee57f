/*
 * Brings the engine up from a provisioning reply in two steps: runLoginSequence() from the login
 * dialog, then runPhoneWindowSequence() from the phone window. Each step parses the reply and
 * stops with NoReply when it is empty, or Rejected when its status is not "1". Otherwise it loads
 * the library if needed, installs callbacks, initialises the engine with values from the reply,
 * configures encryption and may register the account. The phone-window step reuses the reply the
 * dialog kept unless it logs in automatically. Only the phone-window step installs the call
 * callbacks and applies codec preferences.
 */
#include "enginesetup/EngineSetup.h"

#include "common/Prompter.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineValues.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/LoginStatus.h"
#include "enginesetup/PhoneWindowAccess.h"
#include "provisioning/ProvisioningExchange.h"
#include "provisioning/ProvisioningReply.h"
#include "settings/CodecPreferences.h"
#include "storage/AccountFile.h"

namespace {

const QString accepted = QStringLiteral("1");

} // namespace

EngineSetup::EngineSetup(EngineApi& engine, Prompter& prompter, ProvisioningExchange& exchange,
                         const DataFolder& dataFolder)
    : m_engine(engine), m_prompter(prompter), m_exchange(exchange), m_dataFolder(dataFolder)
{
}

EngineSetup::Outcome EngineSetup::runLoginSequence(LoginDialogAccess& dialog)
{
    const QByteArray replyText = m_exchange.exchange(dialog.brandPinField());
    // The raw reply is kept on the dialog so that runPhoneWindowSequence() can reuse it without a
    // second exchange.
    dialog.setLastReply(replyText);
    if (replyText.isEmpty()) {
        m_prompter.information(QStringLiteral("Error! Server is not responding"));
        return Outcome::NoReply;
    }

    const ProvisioningReply reply = ProvisioningReply::parse(replyText);
    const QString status = reply.value("status");
    dialog.setStatusCode(status);
    if (status != accepted) {
        // A status with no known reason text still ends as Rejected, but the dialog's fields and
        // status are left as they were.
        if (const std::optional<LoginStatus> reason = rejectedStatus(status)) {
            dialog.showStatus(*reason);
            dialog.enableFields();
        }
        return Outcome::Rejected;
    }

    // A dialog opened at start-up whose last attempt was refused on every count keeps its engine
    // and its flags: the next Login press shuts the engine down first.
    if (dialog.reopenedFromPhone() || !dialog.allFailureFlagsSet()) {
        // The load result is not checked. On failure loadEngineLibrary() has already told the
        // user, and the sequence goes on.
        loadEngineLibrary(m_engine, m_prompter);
        dialog.clearFailureFlags();
    }

    const EngineValues values = EngineValues::fromReply(reply);
    EngineCallbacks::installRegistrationCallback(m_engine);
    m_engine.init(values.size, values.sprt);
    configureEncryption(m_engine, values);

    AccountRecord account;
    account.brandPin = dialog.brandPinField();
    account.userName = dialog.userNameField();
    account.password = dialog.passwordField();
    account.savePassword = dialog.savePasswordChecked() ? 1 : 0;
    dialog.takeAccount(account, account.userName);
    dialog.setAccountId(registerAccount(m_engine, values, account.userName, account.password));
    return Outcome::Configured;
}

EngineSetup::Outcome EngineSetup::runPhoneWindowSequence(PhoneWindowAccess& window,
                                                         const LoginDialogAccess& dialog)
{
    const AccountRecord account = window.account();
    // This is a login nobody pressed Login for. For example, a saved account with savePassword 1
    // and no attempt in the dialog counts as automatic, and so does not reuse the dialog's reply.
    const bool automaticLogin = !dialog.loginAttempted() && account.savePassword != 0;
    // A start with a saved account shows the phone window first and loads the engine here.
    if (automaticLogin && !m_engine.isLoaded())
        loadEngineLibrary(m_engine, m_prompter);
    if (!dialog.reopenedFromPhone())
        EngineCallbacks::installRegistrationCallback(m_engine);

    // An automatic login asks the service afresh with the saved brand PIN. Otherwise the reply
    // that runLoginSequence() stored is read again.
    const QByteArray replyText = automaticLogin ? m_exchange.exchange(account.brandPin) : dialog.lastReply();
    if (replyText.isEmpty()) {
        m_prompter.information(QStringLiteral("Please check your Internet and Re-login"));
        window.skipOpeningBalanceQuery();
        return Outcome::NoReply;
    }

    const ProvisioningReply reply = ProvisioningReply::parse(replyText);
    const QString status = reply.value("status");
    window.keepStatus(status);
    if (status != accepted) {
        const QString reason = rejectedStatusText(status);
        // A null text means no registration state is shown. The save-password box and the submit
        // button come back either way.
        if (!reason.isNull())
            window.showRegistrationState(reason);
        window.enableSavePasswordBox();
        window.showSubmitButton();
        return Outcome::Rejected;
    }

    PhoneReplyValues kept;
    kept.ip = reply.value("ip");
    kept.registrarIp = reply.value("registrarip");
    kept.header = reply.value("header");
    kept.footer = reply.value("footer");
    kept.myAccounts = reply.value("myaccounts");
    kept.connectionType = reply.value("connectiontype");
    kept.balance = reply.value("balance");
    // Only the exact text "on" asks for encryption. Any other value, or none, leaves it off.
    kept.encryptionAsked = reply.value("vpn") == QLatin1String("on");
    window.keepReplyValues(kept);
    window.showHeader(kept.header);
    window.showFooter(kept.footer);
    const EngineValues values = EngineValues::fromReply(reply);

    // After a normal Login press runLoginSequence() has already initialised the engine, so init
    // runs here only for a restored account or an automatic login.
    if (dialog.restoringAccount() || automaticLogin)
        m_engine.init(values.size, values.sprt);
    configureEncryption(m_engine, values);
    window.setRegisteredUser(account.userName);
    // The account is registered here only when runLoginSequence() did not already do it: at an
    // automatic login, or when an attempt from a dialog reopened from the phone is restoring the
    // account.
    if (automaticLogin ||
        (dialog.loginAttempted() && dialog.reopenedFromPhone() && dialog.restoringAccount()))
        window.setAccountId(registerAccount(m_engine, values, account.userName, account.password));

    // The call callbacks and codec priorities are set last, after any registration above, on every
    // configured run.
    EngineCallbacks::installCallCallbacks(m_engine);
    applyCodecPreferences(m_engine, m_dataFolder);
    return Outcome::Configured;
}

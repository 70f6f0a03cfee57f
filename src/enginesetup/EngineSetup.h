#pragma once

#include <QString>

class DataFolder;
class EngineApi;
class LoginDialogAccess;
class PhoneWindowAccess;
class Prompter;
class ProvisioningExchange;

// The two sequences that turn a provisioning reply into a configured, registered engine: the login
// sequence run by the login dialog's Login command, and the phone window sequence run when the phone
// window opens or takes control back from the dialog.
class EngineSetup
{
public:
    enum class Outcome
    {
        NoReply,    // the exchange brought nothing back (the user has been told)
        Rejected,   // "status" was not "1"; nothing was configured
        Configured, // the engine was set up (and, where the case asks for it, registration started)
    };

    EngineSetup(EngineApi& engine, Prompter& prompter, ProvisioningExchange& exchange,
                const DataFolder& dataFolder);

    // The login sequence, after the dialog has validated its fields. On NoReply the dialog closes as
    // cancelled; on Rejected it shows the reason (if any) and the fields are enabled for a known status.
    Outcome runLoginSequence(LoginDialogAccess& dialog);

    // The phone window sequence. `dialog` is the current login dialog (its flags and last reply).
    Outcome runPhoneWindowSequence(PhoneWindowAccess& window, const LoginDialogAccess& dialog);

private:
    EngineApi& m_engine;
    Prompter& m_prompter;
    ProvisioningExchange& m_exchange;
    const DataFolder& m_dataFolder;
};

#pragma once

#include <QPoint>
#include <QString>

struct AccountRecord;
enum class LoginStatus;

// The login dialog's window as the login flow drives it: fields, status line, pictures and the
// dialog's end. It exists only while the dialog is shown.
class LoginView
{
public:
    virtual ~LoginView() = default;

    virtual QString brandPin() const = 0;
    virtual QString userName() const = 0;
    virtual QString password() const = 0;
    virtual bool savePasswordChecked() const = 0;

    // The three fields and the "Save Password" check box.
    virtual void fill(const AccountRecord& account) = 0;
    // The brand pin's text replaced, the caret at its end.
    virtual void replaceBrandPin(const QString& text) = 0;

    // Painted at once, also when a blocking step follows.
    virtual void showStatus(LoginStatus status) = 0;
    virtual void setFieldsEnabled(bool enabled) = 0;
    virtual void showAttemptPicture() = 0;

    // Where the window is: the phone window comes back there.
    virtual QPoint position() const = 0;

    // Throws away at most `limit` mouse and key events queued for the window while the phone was busy.
    virtual void discardPendingInput(int limit) = 0;

    // Closes the window, confirmed or cancelled; the dialog's run ends once the flow returns.
    virtual void finish(bool confirmed) = 0;
};

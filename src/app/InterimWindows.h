#pragma once

#include "app/StartupWindows.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Stand-ins for the login dialog and the phone window until those windows are built: they let the
// quarn executable run its start-up sequence for real. The login stand-in only collects the fields;
// it does not register.
class InterimLoginDialog : public StartupLoginDialog
{
public:
    void prefill(const QString& brandPin, const QString& userName) override;
    std::optional<LoginOutcome> exec() override;

private:
    QString m_brandPin;
    QString m_userName;
};

class InterimPhoneWindow : public StartupPhoneWindow
{
public:
    InterimPhoneWindow();
    ~InterimPhoneWindow() override;

    void open(const StartupAccount& account) override;
    bool autoLoginRegistered() const override { return false; }
    void exec() override;
    void close() override;

private:
    QDialog m_window;
    QLabel* m_account;
};

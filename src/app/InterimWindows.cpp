#include "app/InterimWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void InterimLoginDialog::prefill(const QString& brandPin, const QString& userName)
{
    m_brandPin = brandPin;
    m_userName = userName;
}

std::optional<LoginOutcome> InterimLoginDialog::exec()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Quarn Login"));
    auto* form = new QFormLayout(&dialog);
    auto* brandPin = new QLineEdit(m_brandPin);
    brandPin->setMaxLength(10);
    auto* userName = new QLineEdit(m_userName);
    userName->setMaxLength(40);
    auto* password = new QLineEdit;
    password->setMaxLength(40);
    password->setEchoMode(QLineEdit::Password);
    auto* savePassword = new QCheckBox(QStringLiteral("Save Password"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(QStringLiteral("Brand Pin"), brandPin);
    form->addRow(QStringLiteral("User Name"), userName);
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(savePassword);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    LoginOutcome outcome;
    outcome.savePassword = savePassword->isChecked() ? 1 : 0;
    outcome.brandPin = brandPin->text();
    outcome.userName = userName->text();
    outcome.password = password->text();
    outcome.registeredUser = outcome.userName;
    return outcome;
}

InterimPhoneWindow::InterimPhoneWindow() : m_account(new QLabel)
{
    m_window.setWindowTitle(QStringLiteral("Quarn"));
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_account);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &m_window, &QDialog::reject);
}

InterimPhoneWindow::~InterimPhoneWindow() = default;

void InterimPhoneWindow::open(const StartupAccount& account)
{
    m_account->setText(QStringLiteral("Account: %1 (brand pin %2)").arg(account.userName, account.brandPin));
}

void InterimPhoneWindow::exec()
{
    m_window.exec();
}

void InterimPhoneWindow::close()
{
    m_window.reject();
}

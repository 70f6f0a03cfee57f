#pragma once

#include "ui/controls/WindowDrag.h"

#include <QDialog>

#include <functional>

class SkinButton;
class QCheckBox;
class QLabel;
class QLineEdit;

// The login dialog's window: a frameless face the size of its background picture with the brand
// pin, user name and password fields, "Save Password", Login and close. It owns the keyboard rules
// (Enter logs in, Esc returns to the brand pin, Tab cycles through the fields) and dragging; what
// Login and close do belongs to the login flow (LoginFlow), which CMainLogin connects it to.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget* parent = nullptr);

    QLineEdit* brandPin() const { return m_brandPin; }
    QLineEdit* userName() const { return m_userName; }
    QLineEdit* password() const { return m_password; }
    QCheckBox* savePassword() const { return m_savePassword; }
    QLabel* status() const { return m_status; }

    void setFieldsEnabled(bool enabled);
    void showAttemptPicture();
    // Asked at each press: once the account is registered, a press no longer moves the dialog.
    void setDragAllowed(std::function<bool()> allowed) { m_drag.setAllowed(std::move(allowed)); }
    // Centred on the screen, 150 to the right of its middle.
    void placeOnScreen();
    // The brand pin takes the focus with its whole text selected.
    void focusBrandPin();

    // Closes the window with the result; the only way it closes.
    void finish(bool confirmed);

Q_SIGNALS:
    void loginRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool handleKey(QKeyEvent* event);
    void moveInCycle(int step);

    QLineEdit* m_brandPin;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_savePassword;
    QLabel* m_status;
    QLabel* m_attemptPicture;
    SkinButton* m_login;
    SkinButton* m_close;

    QList<QWidget*> m_cycle; // brand pin, user name, password, check box
    int m_cyclePosition = 0;
    bool m_tabbed = false; // until the first Tab the position follows the field last typed in
    bool m_focusedOnce = false;
    bool m_finishing = false;
    WindowDrag m_drag{*this};
};

/*
 * Builds the frameless login dialog at fixed positions on a face the size of its background, and
 * routes keys through one event filter. The filter is installed on each field, both buttons and
 * the dialog itself, so Enter, Esc, Tab and Backtab are handled before any control sees them.
 * Focus moves only around a four-entry cycle of the three fields and the check box. Login and
 * close only emit signals; the dialog closes solely through finish, which sets m_finishing so
 * closeEvent lets the close through, while desktop closes and reject are turned away.
 */
#include "ui/login/LoginWindow.h"

#include "ui/WindowPlacement.h"
#include "ui/controls/BlackFont.h"
#include "ui/controls/SkinButton.h"
#include "ui/login/LoginPictures.h"
#include "ui/skin/FacePainter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWindow>

namespace {

// A font given as a height and an average character width in pixels. The width becomes a stretch
// against the usual average width of a sans face, about half its height.
QFont logicalFont(int height, int averageWidth, bool bold)
{
    QFont font = blackFont(height, bold);
    // For example, height 16 and width 6 give 6*200/16 = 75 percent, and 14 and 6 give 85; the
    // result is clamped to 50..150.
    font.setStretch(qBound(50, averageWidth * 200 / height, 150));
    return font;
}

const char* const labelStyle = "color: rgb(25, 25, 112); background: transparent;";

QLabel* fieldLabel(const QString& text, const char* name, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(logicalFont(16, 6, true));
    label->setStyleSheet(QLatin1String(labelStyle));
    label->setGeometry(place);
    return label;
}

QLineEdit* field(const char* name, int maxLength, const QRect& place, QLabel* label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setGeometry(place);
    // The field takes its label's text as its accessible name, and setBuddy points the label at
    // the field.
    edit->setAccessibleName(label->text());
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid rgb(156, 199, 236); border-radius: 5px;"
                       " padding: 0 6px; background: white; color: rgb(25, 25, 112); }"
                       "QLineEdit:focus { border: 2px solid rgb(30, 111, 200); }"
                       "QLineEdit:disabled { background: rgb(232, 240, 248); color: gray; }"));
    label->setBuddy(edit);
    return edit;
}

} // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("Quarn"));
    setWindowIcon(LoginPictures::icon(LoginPictures::DialogIcon));
    // Named by its title for assistive technology; what it is for, in its description.
    setAccessibleDescription(QStringLiteral("Login"));
    // The size is fixed to the background so that the hard-coded geometries below line up with the
    // face.
    setFixedSize(LoginPictures::backgroundSize());

    m_close = new SkinButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setControlId(1304);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setGeometry(294, 6, 18, 18);
    skinButton(*m_close, LoginPictures::CloseButton);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setFont(logicalFont(14, 6, false));
    m_status->setStyleSheet(QStringLiteral("color: rgb(220, 20, 60); background: transparent;"));
    m_status->setGeometry(16, 36, 288, 20);
    // A screen reader reads the status itself ("Wrong Username/Password"); its role is the description.
    m_status->setAccessibleDescription(QStringLiteral("Status"));

    QLabel* pinLabel = fieldLabel(QStringLiteral("Brand Pin:"), "brandPinLabel", QRect(24, 64, 96, 26), this);
    QLabel* userLabel = fieldLabel(QStringLiteral("Username:"), "userNameLabel", QRect(24, 98, 96, 26), this);
    QLabel* passwordLabel =
        fieldLabel(QStringLiteral("Password:"), "passwordLabel", QRect(24, 132, 96, 26), this);
    m_brandPin = field("brandPinEdit", 10, QRect(124, 64, 172, 26), pinLabel, this);
    m_userName = field("userNameEdit", 40, QRect(124, 98, 172, 26), userLabel, this);
    m_password = field("passwordEdit", 40, QRect(124, 132, 172, 26), passwordLabel, this);
    m_password->setEchoMode(QLineEdit::Password);

    m_savePassword = new QCheckBox(QStringLiteral(" Save Password"), this);
    m_savePassword->setObjectName(QStringLiteral("savePasswordCheck"));
    m_savePassword->setFont(logicalFont(16, 6, true));
    m_savePassword->setStyleSheet(QStringLiteral(
        "QCheckBox { color: rgb(25, 25, 112); background: rgb(135, 206, 250); border-radius: 4px;"
        " padding: 1px 4px; } QCheckBox:focus { border: 1px dotted rgb(25, 25, 112); }"));
    m_savePassword->setGeometry(124, 166, 148, 22);
    m_savePassword->setAccessibleName(QStringLiteral("Save Password"));

    m_login = new SkinButton(QStringLiteral("Login"), this);
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_login->setControlId(1302);
    m_login->setToolTip(QStringLiteral("Login"));
    m_login->setGeometry(124, 194, 140, 36);
    skinButton(*m_login, LoginPictures::LoginButton);

    m_attemptPicture = new QLabel(this);
    m_attemptPicture->setObjectName(QStringLiteral("attemptPicture"));
    m_attemptPicture->setGeometry(24, 204, 60, 20);
    // The pixmap is always made at ratio 2.0, whatever the screen's ratio.
    m_attemptPicture->setPixmap(LoginPictures::attemptPicture(m_attemptPicture->size(), 2.0));
    m_attemptPicture->setAccessibleName(QStringLiteral("Login attempted"));
    m_attemptPicture->hide();

    // The Login and close buttons are not in the cycle, so Tab never reaches them; Enter logs in
    // instead.
    m_cycle = {m_brandPin, m_userName, m_password, m_savePassword};
    for (QWidget* control :
         {static_cast<QWidget*>(m_brandPin), static_cast<QWidget*>(m_userName),
          static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_savePassword),
          static_cast<QWidget*>(m_login), static_cast<QWidget*>(m_close), static_cast<QWidget*>(this)})
        control->installEventFilter(this);
    // Only the first three entries are line edits, which keeps the cast valid. Until the first
    // Tab, typing in a field moves the cycle position there, so a later Tab continues from the
    // field last typed in.
    for (int index = 0; index < 3; ++index) {
        connect(static_cast<QLineEdit*>(m_cycle[index]), &QLineEdit::textEdited, this, [this, index] {
            if (!m_tabbed)
                m_cyclePosition = index;
        });
    }
    connect(m_login, &QAbstractButton::clicked, this, &LoginWindow::loginRequested);
    connect(m_close, &QAbstractButton::clicked, this, &LoginWindow::closeRequested);
}

void LoginWindow::setFieldsEnabled(bool enabled)
{
    // Only the three text fields; the check box and both buttons stay enabled.
    for (QLineEdit* edit : {m_brandPin, m_userName, m_password})
        edit->setEnabled(enabled);
}

void LoginWindow::showAttemptPicture()
{
    m_attemptPicture->show();
}

void LoginWindow::placeOnScreen()
{
    ::placeOnScreen(*this, 150);
}

void LoginWindow::focusBrandPin()
{
    m_brandPin->setFocus(Qt::OtherFocusReason);
    m_brandPin->selectAll();
}

void LoginWindow::finish(bool confirmed)
{
    m_finishing = true;
    // The flag is set before done so that any close event it causes is let through in closeEvent.
    done(confirmed ? QDialog::Accepted : QDialog::Rejected);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true eats the key, so the watched control never sees a handled key.
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    // Other event types go to the base class as usual.
    return QDialog::eventFilter(watched, event);
}

bool LoginWindow::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT loginRequested();
        return true;
    case Qt::Key_Escape:
        // Esc only moves the focus; it never closes the dialog.
        m_brandPin->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Tab:
        moveInCycle(+1);
        return true;
    case Qt::Key_Backtab:
        moveInCycle(-1);
        return true;
    default:
        // Other keys reach the control.
        return false;
    }
}

void LoginWindow::moveInCycle(int step)
{
    m_tabbed = true;
    // Adding the size keeps the sum nonnegative: from position 0 with step -1, (0-1+4)%4 = 3, the
    // check box.
    m_cyclePosition = (m_cyclePosition + step + int(m_cycle.size())) % int(m_cycle.size());
    QWidget* next = m_cycle[m_cyclePosition];
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(next))
        edit->selectAll();
}

void LoginWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFace(painter, LoginPictures::Background);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only on the first show; later shows keep whatever control had the focus.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        focusBrandPin();
    }
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    if (m_finishing) {
        QDialog::closeEvent(event);
        return;
    }
    // A close from the desktop (Alt+F4) is the close button.
    event->ignore();
    Q_EMIT closeRequested();
}

// Left empty, so QDialog's cancel path does nothing.
void LoginWindow::reject()
{
    // Esc and other cancel requests never close the dialog; only the close button does.
}

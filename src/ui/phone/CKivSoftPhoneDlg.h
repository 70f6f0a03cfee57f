#pragma once

#include "account/BalanceQuery.h"
#include "enginesetup/StartupWindows.h"
#include "enginesetup/PhoneWindowAccess.h"
#include "phone/CallModel.h"
#include "phone/CallServices.h"
#include "phone/PhoneView.h"
#include "settings/ApplicationPreferences.h"
#include "storage/AccountFile.h"
#include "enginesetup/PhoneWindowForLogin.h"
#include "ui/SideWindowHost.h"
#include "ui/phone/PhoneFace.h"
#include "ui/phone/PhoneWindowServices.h"
#include "ui/phone/VolumeWidgets.h"
#include "ui/controls/WindowDrag.h"
#include "enginesetup/PhoneWindowEffects.h"

#include <QWidget>

#include <memory>

class PhoneTimerSet;
class QAbstractButton;
class QEventLoop;
class QMenu;
class QSystemTrayIcon;
class ReopenedLoginDialog;
class VolumeControls;

// The phone window: the skinned face of the call model. It shows what the model tells it, hands
// every click and key to the model, runs the opening, the status and timers, the tray icon and
// menu, and every way out, each of which saves the stored files and shuts the engine down.
class CKivSoftPhoneDlg : public QWidget,
                         public PhoneView,
                         public PhoneWindowAccess,
                         public StartupPhoneWindow,
                         public SideWindowHost,
                         public PhoneWindowForLogin,
                         public PhoneWindowEffects,
                         public BalanceLabel,
                         public BalanceRefresher,
                         public TopmostWindow
{
    Q_OBJECT
public:
    explicit CKivSoftPhoneDlg(const PhoneWindowServices& services, QWidget* parent = nullptr);
    ~CKivSoftPhoneDlg() override;

    CallModel& model() { return *m_model; }
    const PhoneFace& face() const { return m_face; }
    VolumeWidgets volumeWidgets() const;

    // The volume logic behind the face's sliders and mute buttons; set once, before the opening.
    void setVolumeControls(VolumeControls* volume);
    // The recent-calls and contacts windows; set once, before the opening.
    void setSideWindows(SideWindows* sideWindows) { m_services.sideWindows = sideWindows; }
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // The timer handler: one tick of timer `id`.
    void timerTick(int id);

    // The exit routine: writes the contacts, the call log and the account, removes the tray icon,
    // shuts the engine down and closes the window. When the data folder cannot be made it does
    // nothing and the phone keeps running.
    void saveAndExit();
    // The process is asked to end (SIGTERM, SIGHUP, SIGINT): the same save, then every running
    // loop ends, open boxes included. Before the window opened nothing was read, so nothing is
    // written.
    void terminate();

    // Commands
    void closeCommand(); // button 1079 and the window's close request
    void exitCommand();  // menu item "Exit"
    void escapeCommand();
    void aboutCommand();
    void accountLoginCommand();
    void menuButtonCommand();
    void trayActivated(int reason); // QSystemTrayIcon::ActivationReason
    // A second start or a link: the window comes up as from the tray, or the box that holds it does.
    void bringForward();
    // A link's address: its number goes into the number display for the user to call (costly kinds
    // after a confirmation). Only when linkMustWait() is false.
    void offerLink(const QString& address);
    // A box is open or a call operation is under way: a link's number must not land now.
    bool linkMustWait() const;

    // StartupPhoneWindow
    void open(const StartupAccount& account) override;
    void exec() override;
    void close() override;

    // PhoneView
    void setLabelText(PhoneLabel label, const QString& text) override;
    QString labelText(PhoneLabel label) const override;
    void setLabelVisible(PhoneLabel label, bool visible) override;
    void setButtonEnabled(PhoneButton button, bool enabled) override;
    void setButtonChecked(PhoneButton button, bool checked) override;
    bool isButtonChecked(PhoneButton button) const override;
    void setButtonText(PhoneButton button, const QString& text) override;
    QString buttonText(PhoneButton button) const override;
    void setHoldButtonImages(HoldButtonImages images) override;
    void setLineButtonImage(int line, LineButtonImage image) override;
    void setLineButtonToolTip(int line, const QString& toolTip) override;
    void setLineChecked(int line, bool checked) override;
    bool isLineChecked(int line) const override;
    void showKeypad() override;
    void focusSink() override;
    void hideSideWindows() override;
    void flashWindow() override;
    void openAddress(const QUrl& address) override;
    QString chooseSoundFile() override;

    // PhoneWindowAccess (and PhoneWindowForLogin::account)
    AccountRecord account() const override { return m_account; }
    void showRegistrationState(const QString& text) override;
    void enableSavePasswordBox() override;
    void showSubmitButton() override {}
    void showHeader(const QString& text) override;
    void showFooter(const QString& text) override;
    void keepStatus(const QString& status) override { m_statusCode = status; }
    void keepReplyValues(const PhoneReplyValues& values) override;
    void setRegisteredUser(const QString& userName) override;
    void setAccountId(int accountId) override;
    void skipOpeningBalanceQuery() override { m_skipBalance = true; }

    // SideWindowHost
    bool activeLineBusy() const override;
    bool readyToCall() const override;
    void setNumberDisplay(const QString& number) override;
    void setNameDisplay(const QString& name) override;
    void dial() override;
    void recentCallsClosed() override;
    void contactsClosed() override;

    // PhoneWindowForLogin
    void hidePhoneWindow() override;
    void showPhoneWindowAt(const QPoint& topLeft) override;
    void takeLogin(const AccountRecord& account, const QString& registeredUser, int accountId) override;
    void runPhoneWindowSequenceAndBalance() override;
    void runPhoneWindowSequence() override;
    void closePhoneWindow() override;
    void setInternetUp(bool up) override;

    // PhoneWindowEffects (closePhoneWindow as above): the registration results shown on the window.
    void showMessage(const QString& text) override;

    // BalanceLabel, BalanceRefresher
    void setBalanceText(const QString& text) override;
    void showBalance() override;
    void queryBalance() override;

    // TopmostWindow
    void makeTopmost() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    PhoneTimers& phoneTimers();
    bool preprocessKey(QKeyEvent* key);
    bool shortcutKey(QKeyEvent* key);
    QList<std::pair<int, QAbstractButton*>> shortcutButtons() const;
    void describeShortcuts();
    void tabCycle(bool shiftHeld);
    void focusAccountField(QWidget* field);
    bool askToQuit();
    void showBox(const QString& text);
    void openAboutBox();
    void push();
    void leave();
    void shutdownEngine();
    void showRecentCallsWindow();
    void showContactsWindow();
    bool sideWindowBoxOpen() const;
    bool runSequence();
    void accountToFields();
    void showLineStates();
    void markLineStates();
    CKivLabel* label(PhoneLabel label) const;
    QAbstractButton* button(PhoneButton button) const;

    PhoneWindowServices m_services;
    VolumeControls* m_volume = nullptr;
    PhoneFace m_face;
    std::unique_ptr<PhoneTimerSet> m_ownTimers;
    std::unique_ptr<CallModel> m_model;
    BalanceQuery m_balance;
    QMenu* m_menu;
    QSystemTrayIcon* m_trayIcon;
    bool m_windowShown = true; // the tray icon's show/hide toggle
    QEventLoop* m_runLoop = nullptr; // while exec() runs
    ReopenedLoginDialog* m_openLogin = nullptr; // the Account Login dialog while it is up
    bool m_modelSetsChecks = false; // a check mark set through the view, not by the user

    AccountRecord m_account;
    QString m_statusCode;
    PhoneReplyValues m_reply;
    bool m_skipBalance = false;
    bool m_started = false; // open() has run: the stored lists were read
    bool m_firstMessageSeen = false;
    int m_tabPosition = -1;
    bool m_engineShutDown = false;
    bool m_leaving = false;
    bool m_lineStatesDue = false;
    WindowDrag m_drag{*this};
};

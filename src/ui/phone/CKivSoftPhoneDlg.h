#pragma once

#include "enginesetup/StartupWindows.h"
#include "phone/CallModel.h"
#include "settings/ApplicationPreferences.h"
#include "ui/controls/WindowDrag.h"
#include "ui/phone/PhoneBalance.h"
#include "ui/phone/PhoneExits.h"
#include "ui/phone/PhoneFace.h"
#include "ui/phone/PhoneFaceView.h"
#include "ui/phone/PhoneKeyFilter.h"
#include "ui/phone/PhoneMenuAndTray.h"
#include "ui/phone/PhoneSideWindowHost.h"
#include "ui/phone/PhoneSignIn.h"
#include "ui/phone/PhoneWindowServices.h"
#include "ui/phone/VolumeWidgets.h"

#include <QWidget>

#include <memory>

class PhoneTimerSet;
class QEventLoop;
class VolumeControls;

// The phone window: the skinned face of the call model it is handed. The shell builds the face and
// the parts that each own one side of the window, hands the model its view, wires the face's clicks
// to the model, and runs the opening.
class CKivSoftPhoneDlg : public QWidget, public StartupPhoneWindow, public TopmostWindow
{
    Q_OBJECT
public:
    // `model` outlives the window; it shows on the window from here to the window's end.
    CKivSoftPhoneDlg(CallModel& model, const PhoneWindowServices& services, QWidget* parent = nullptr);
    ~CKivSoftPhoneDlg() override;

    CallModel& model() { return m_model; }
    const PhoneFace& face() const { return m_face; }
    const PhoneWindowServices& services() const { return m_services; }
    VolumeWidgets volumeWidgets() const;

    // The parts of the window, each for its side.
    PhoneFaceView& view() { return m_view; }
    ExitSequence& exits() { return m_exits; }
    PhoneSignIn& signIn() { return m_signIn; }
    AccountLogin& accountLogin() { return m_accountLogin; }
    // The Account Login dialog's window while it is up, else null.
    QWidget* accountLoginWindow() const;
    PhoneBalance& balance() { return m_balance; }
    PhoneSideWindowHost& sideWindowHost() { return m_sideWindowHost; }
    PhoneMenuAndTray& commands() { return m_commands; }
    const PhoneKeyFilter& keys() const { return m_keys; }
    PhoneTimers& phoneTimers();

    // The volume logic behind the face's sliders and mute buttons; set once, before the opening.
    void setVolumeControls(VolumeControls* volume);
    // The recent-calls and contacts windows; set once, before the opening.
    void setSideWindows(SideWindows* sideWindows) { m_services.sideWindows = sideWindows; }
    QMenu* menu() const { return m_commands.menu(); }
    QSystemTrayIcon* trayIcon() const { return m_commands.trayIcon(); }
    AccountRecord account() const { return m_signIn.account(); }

    // The timer handler: one tick of timer `id`.
    void timerTick(int id);

    // StartupPhoneWindow
    void open(const StartupAccount& account) override;
    void exec() override;
    void close() override;

    // TopmostWindow
    void makeTopmost() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    void showVolumeControls();
    void showBeforeSigningIn();

    CallModel& m_model;
    PhoneWindowServices m_services;
    VolumeControls* m_volume = nullptr;
    PhoneFace m_face;
    PhoneFaceView m_view;
    std::unique_ptr<PhoneTimerSet> m_ownTimers;
    PhoneSignIn m_signIn;
    PhoneBalance m_balance;
    PhoneExits m_exitView{*this, m_exits};
    ExitSequence m_exits{m_model.context(), m_services.engine, m_services.flags, m_services.exitFiles,
                         m_exitView};
    AccountLogin m_accountLogin{m_model, m_services.flags,          m_services.sleeper,
                                m_exits, m_services.reloginFactory, m_signIn};
    PhoneSideWindowHost m_sideWindowHost{*this};
    PhoneMenuAndTray m_commands{*this};
    PhoneKeyFilter m_keys{*this}; // last: it watches the application's events from its start
    WindowDrag m_drag{*this};
    QEventLoop* m_firstPaint = nullptr; // ended by the first paint (showBeforeSigningIn)
};

// The phone window's shell: its face and parts, the wiring of the face's clicks, and the opening.
#include "ui/phone/CKivSoftPhoneDlg.h"

#include "audio/VolumeControls.h"
#include "contacts/ContactBook.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/ReopenedLoginDialog.h"
#include "history/RecentCalls.h"
#include "phone/PhoneTimerSet.h"
#include "ui/AccessibleWindows.h"
#include "ui/SavePasswordWarning.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/skin/FacePainter.h"
#include "ui/skin/SkinCatalog.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
constexpr int kFacePicture = 317;
constexpr int kConnectivityPeriodMs = 1000;
// The longest the sign-in waits for the window's first paint (a display that never exposes it).
constexpr int kFirstPaintWaitMs = 500;
} // namespace

CKivSoftPhoneDlg::CKivSoftPhoneDlg(CallModel& model, const PhoneWindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_model(model), m_services(services),
      m_face(this), m_view(*this, m_face, m_services.sideWindows, m_services.browser),
      m_ownTimers(services.timers ? nullptr
                                  : std::make_unique<PhoneTimerSet>([this](int id) { timerTick(id); })),
      m_signIn(*this), m_balance(*this)
{
    m_model.attachView(CallModelView{.view = m_view, .timers = phoneTimers(), .balance = m_balance});
    registerAccessibleWindows();
    setObjectName(QStringLiteral("phoneWindow"));
    setWindowTitle(QStringLiteral("Quarn"));
    setWindowIcon(PhoneMenuAndTray::phoneIcon());
    setFixedSize(SkinCatalog::size(kFacePicture));
    // The window takes the shape of its face: the rounded corners are outside it.
    setMask(SkinCatalog::pixmap(kFacePicture, 1.0).mask());
    // Centred on the screen from the start: a box shown before the window opens (the sound card
    // check) stands where the window will be.
    placeOnScreen(*this);

    m_view.setLineTable(&m_model.state().lineTable);
    connectControls();
    m_keys.describeShortcuts();
    // The desktop session is ending: leave at once, as on a termination signal.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { m_exits.terminate(QStringLiteral("the desktop session is ending")); });
}

CKivSoftPhoneDlg::~CKivSoftPhoneDlg()
{
    m_model.detachView();
}

VolumeWidgets CKivSoftPhoneDlg::volumeWidgets() const
{
    return {m_face.micSlider, m_face.speakerSlider, m_face.micMute, m_face.speakerMute};
}

QWidget* CKivSoftPhoneDlg::accountLoginWindow() const
{
    const ReopenedLoginDialog* dialog = m_accountLogin.openDialog();
    return dialog ? dialog->window() : nullptr;
}

void CKivSoftPhoneDlg::setVolumeControls(VolumeControls* volume)
{
    m_volume = volume;
    for (BitmapSlider* slider : {m_face.micSlider, m_face.speakerSlider}) {
        connect(slider, &BitmapSlider::sliderMoving, this,
                [volume](int id, int position) { volume->sliderMoving(id, position); });
        connect(slider, &BitmapSlider::sliderMoved, this,
                [volume](int id, int position) { volume->sliderMoved(id, position); });
    }
    connect(m_face.micMute, &QAbstractButton::clicked, this, [volume] { volume->micMuteCommand(); });
    connect(m_face.speakerMute, &QAbstractButton::clicked, this, [volume] { volume->speakerMuteCommand(); });
}

void CKivSoftPhoneDlg::connectControls()
{
    warnWhenPasswordCannotBeKept(*m_face.savePasswordBox, m_services.secrets,
                                 [this](const QString& text) { m_model.context().showBox(text); });
    for (int key = 0; key < m_face.dialPad.size(); ++key) {
        const QChar character = QLatin1Char(PhoneFace::dialKeys[key]);
        connect(m_face.dialPad[key], &QAbstractButton::clicked, this,
                [this, character] { m_model.numberEntry().dialPad(character); });
    }
    // The check buttons act when the user changes their state, by mouse, key or assistive
    // technology (whose Toggle action changes the state without a click); the marks the model sets
    // through the view act on nothing.
    const auto onToggle = [this](QAbstractButton* button, auto action) {
        connect(button, &QAbstractButton::toggled, this, [this, action] {
            if (!m_view.settingChecks())
                action();
        });
    };
    for (int line = 0; line < m_face.lines.size(); ++line)
        onToggle(m_face.lines[line], [this, line] { m_model.lines().selectLine(line); });
    onToggle(m_face.hold, [this] { m_model.features().hold(); });
    onToggle(m_face.transfer, [this] { m_model.features().transferButton(); });
    onToggle(m_face.conference, [this] { m_model.features().conference(); });
    onToggle(m_face.autoAnswer, [this] { m_model.features().toggleAutoAnswer(); });
    onToggle(m_face.doNotDisturb, [this] { m_model.features().toggleDoNotDisturb(); });

    const auto onClick = [this](QAbstractButton* button, auto action) {
        connect(button, &QAbstractButton::clicked, this, action);
    };
    onClick(m_face.call, [this] { m_model.calls().call(); });
    onClick(m_face.end, [this] { m_model.calls().end(); });
    onClick(m_face.back, [this] { m_model.numberEntry().deleteLast(); });
    onClick(m_face.clear, [this] { m_model.numberEntry().clearNumber(); });
    onClick(m_face.play, [this] { m_model.features().play(); });
    onClick(m_face.account, [this] { m_model.features().openAccountPage(); });
    onClick(m_face.minimize, [this] {
        showMinimized();
        m_view.focusSink();
    });
    onClick(m_face.close, [this] { m_exits.closeCommand(); });
    onClick(m_face.help, [this] { m_commands.helpCommand(); });
    onClick(m_face.recentCalls, [this] { m_sideWindowHost.showRecentCallsWindow(); });
    onClick(m_face.contacts, [this] { m_sideWindowHost.showContactsWindow(); });
    onClick(m_face.showContacts, [this] { m_sideWindowHost.showContactsAgain(); });
    onClick(m_face.showRecentCalls, [this] { m_sideWindowHost.showRecentCallsAgain(); });
    onClick(m_face.menu, [this] { m_commands.menuButtonCommand(); });
}

// --- opening -------------------------------------------------------------------------------------

void CKivSoftPhoneDlg::open(const StartupAccount& opening)
{
    m_exits.markStarted();
    m_signIn.takeOpeningAccount(
        AccountRecord{opening.savePassword, opening.brandPin, opening.userName, opening.password},
        opening.registeredUser, opening.accountId);

    if (m_services.loginDialog.reopenedFromPhone())
        hide();
    if (m_services.checkSoundCard)
        m_services.checkSoundCard();

    m_services.flags.loginDone = true;
    m_model.beginOpening();

    m_view.showKeypad();
    m_face.call->setEnabled(true);
    showVolumeControls();
    m_view.setButtonChecked(PhoneButton::Transfer, false);
    m_face.balance->hide();
    if (m_volume)
        m_volume->setUpVolumeControls();
    for (PhoneLabel label : {PhoneLabel::Status, PhoneLabel::Number, PhoneLabel::CallTimer,
                             PhoneLabel::Caption, PhoneLabel::Internet, PhoneLabel::PhoneName})
        m_view.setLabelText(label, QString());
    m_face.footer->setText(QString());

    // Without side windows nobody else reads the contacts and the call log; the exit writes them
    // back, so they must have been read first.
    if (!m_services.sideWindows) {
        m_services.contactBook.setUp(m_services.dataFolder);
        m_services.recentCalls.setUp(m_services.dataFolder);
    }

    const std::optional<ApplicationPreferences> preferences = loadApplicationPreferences(
        m_services.dataFolder, *this, m_services.autostart, m_services.programPath, QDir::currentPath());
    if (!preferences)
        return; // the data folder's drive is missing: no icon, no registration, no timer
    m_services.recentCalls.setRecentCallsLimit(preferences->recentCallsLimit);

    trayIcon()->show();

    m_model.context().push();
    m_model.lines().resetLines();
    // A saved account signs in by itself, and the engine's load and the sign-in hold the window
    // thread for a while: the window is on screen first.
    if (opening.autoLoginPending && !m_services.loginDialog.reopenedFromPhone())
        showBeforeSigningIn();
    if (m_signIn.runSequence() && m_signIn.balanceDue())
        m_balance.queryBalance();

    m_face.caption->show();
    m_face.footer->show();
    m_model.finishOpening();
    phoneTimers().start(PhoneTimers::kConnectivity, kConnectivityPeriodMs);
}

void CKivSoftPhoneDlg::showBeforeSigningIn()
{
    show();
    // Until the first paint is done. Input and sockets (a second start's request, a signal) wait
    // for the window's own loop, which runs once the window is open.
    QEventLoop painted;
    m_firstPaint = &painted;
    QTimer::singleShot(kFirstPaintWaitMs, &painted, &QEventLoop::quit);
    painted.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    m_firstPaint = nullptr;
}

void CKivSoftPhoneDlg::showVolumeControls()
{
    for (QWidget* control :
         {static_cast<QWidget*>(m_face.micSlider), static_cast<QWidget*>(m_face.speakerSlider),
          static_cast<QWidget*>(m_face.micMute), static_cast<QWidget*>(m_face.speakerMute)})
        control->show();
}

void CKivSoftPhoneDlg::exec()
{
    m_exitView.run();
}

void CKivSoftPhoneDlg::close()
{
    m_exits.closeWithoutAccount();
}

void CKivSoftPhoneDlg::makeTopmost()
{
    // A hint: an X11 window manager keeps the window above the others; a Wayland compositor keeps
    // its own order, and the phone is an ordinary window there. Changing the hint hides a window
    // that is shown, so it is shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        show();
}

// --- timers, events ------------------------------------------------------------------------------

PhoneTimers& CKivSoftPhoneDlg::phoneTimers()
{
    return m_services.timers ? *m_services.timers : *m_ownTimers;
}

void CKivSoftPhoneDlg::timerTick(int id)
{
    m_model.timers().onTimer(id);
}

void CKivSoftPhoneDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!m_exits.leaving())
        m_exits.closeCommand();
}

void CKivSoftPhoneDlg::mousePressEvent(QMouseEvent* event)
{
    m_view.focusSink();
    QWidget::mousePressEvent(event);
}

void CKivSoftPhoneDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown after the login dialog, the window takes the keyboard, and within it the sink does:
    // typed digits are for the number, not for the first control in the focus chain.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        m_view.focusSink();
    });
}

void CKivSoftPhoneDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFace(painter, kFacePicture);
    // The internet warning is written in pure red, which reads at 4.5:1 only on a near-black
    // ground: the ground shows while the warning does.
    if (!m_face.internet->text().isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x0b, 0x14, 0x20));
        painter.drawRoundedRect(QRectF(m_face.internet->geometry()), 4, 4); // repainted with the label
    }
    if (m_firstPaint)
        m_firstPaint->quit();
}

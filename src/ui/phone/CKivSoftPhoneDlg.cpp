#include "ui/phone/CKivSoftPhoneDlg.h"

#include "audio/VolumeControls.h"
#include "common/Prompter.h"
#include "common/Sleeper.h"
#include "contacts/ContactBook.h"
#include "engine/EngineApi.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/RegistrationFlags.h"
#include "history/ExitSave.h"
#include "history/RecentCalls.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneTimerSet.h"
#include "ui/LinkOffer.h"
#include "ui/SavePasswordWarning.h"
#include "ui/AccessibleWindows.h"
#include "ui/CentredDialog.h"
#include "ui/ReopenedLoginDialog.h"
#include "ui/SideWindows.h"
#include "ui/about/AboutBox.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/skin/SkinCatalog.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

constexpr int kFacePicture = 317;
constexpr int kIconPicture = 302;
constexpr int kConnectivityPeriodMs = 1000;
constexpr int kReloginWaitMs = 1500;

QIcon phoneIcon()
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(SkinCatalog::pixmap(kIconPicture, ratio));
    return icon;
}

// A call is under way on the line in one of the ways that keep About and Account Login away.
bool callInProgress(const LineRecord& line)
{
    return line.inUse || line.dialing || line.ringing || line.answering || line.connected;
}

// The pictures of each line for the roles the call model asks for.
struct LinePictures
{
    int idle;
    int idleHighlighted;
    QString onHold;
    QString incoming;
};

const LinePictures linePictures[kLineCount] = {
    {157, 193, QStringLiteral("269"), QStringLiteral("257")},
    {158, 194, QStringLiteral("268"), QStringLiteral("267")},
    {159, 195, QStringLiteral("286"), QStringLiteral("285")},
    {160, 190, QStringLiteral("288"), QStringLiteral("287")},
    {161, 191, QStringLiteral("LINEHOLD5"), QStringLiteral("LINEINCOMING5")},
    {156, 192, QStringLiteral("LINEHOLD6"), QStringLiteral("LINEINCOMING6")},
};

} // namespace

CKivSoftPhoneDlg::CKivSoftPhoneDlg(const PhoneWindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_services(services),
      m_face(this),
      m_ownTimers(services.timers ? nullptr : std::make_unique<PhoneTimerSet>([this](int id) { timerTick(id); })),
      m_model(std::make_unique<CallModel>(PhoneServices{
          services.engine, *this, services.prompter, services.modalGuard,
          phoneTimers(), services.sounds,
          services.connection, services.microphone, services.finishedCalls, *this, services.sleeper})),
      m_balance(services.http, services.prompter, *this, services.balanceSettings),
      m_menu(new QMenu(QStringLiteral("Menu"), this)),
      m_trayIcon(new QSystemTrayIcon(this))
{
    registerAccessibleWindows();
    setObjectName(QStringLiteral("phoneWindow"));
    setWindowTitle(QStringLiteral("Quarn"));
    setWindowIcon(phoneIcon());
    setFixedSize(SkinCatalog::size(kFacePicture));
    // The window takes the shape of its face: the rounded corners are outside it.
    setMask(SkinCatalog::pixmap(kFacePicture, 1.0).mask());
    // Centred on the screen from the start: a box shown before the window opens (the sound card
    // check) stands where the window will be.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    m_menu->setObjectName(QStringLiteral("phoneMenu"));
    QAction* login = m_menu->addAction(QStringLiteral("Account Login"), this, [this] { accountLoginCommand(); });
    login->setObjectName(QStringLiteral("accountLoginAction"));
    m_menu->addSeparator();
    QAction* about = m_menu->addAction(QStringLiteral("About..."), this, [this] { aboutCommand(); });
    about->setObjectName(QStringLiteral("aboutAction"));
    m_menu->addSeparator();
    QAction* exit = m_menu->addAction(QStringLiteral("Exit"), this, [this] { exitCommand(); });
    exit->setObjectName(QStringLiteral("exitAction"));

    m_trayIcon->setIcon(phoneIcon());
    m_trayIcon->setToolTip(QStringLiteral("Quarn"));
    // The tray shows the menu itself, where the pointer is: a Wayland client cannot know that place,
    // and a desktop's status-icon host draws the menu as its own.
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        trayActivated(reason);
    });

    m_model->attachTo(services.callEvents);
    connectControls();
    describeShortcuts();
    qApp->installEventFilter(this);
    // The desktop session is ending: leave at once, as on a termination signal.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { terminate(); });
}

CKivSoftPhoneDlg::~CKivSoftPhoneDlg()
{
    qApp->removeEventFilter(this);
}

VolumeWidgets CKivSoftPhoneDlg::volumeWidgets() const
{
    return {m_face.micSlider, m_face.speakerSlider, m_face.micMute, m_face.speakerMute};
}

void CKivSoftPhoneDlg::setVolumeControls(VolumeControls* volume)
{
    m_volume = volume;
    for (BitmapSlider* slider : {m_face.micSlider, m_face.speakerSlider}) {
        connect(slider, &BitmapSlider::sliderMoving, this, [volume](int id, int position) {
            volume->sliderMoving(id, position);
        });
        connect(slider, &BitmapSlider::sliderMoved, this, [volume](int id, int position) {
            volume->sliderMoved(id, position);
        });
    }
    connect(m_face.micMute, &QAbstractButton::clicked, this, [volume] { volume->micMuteCommand(); });
    connect(m_face.speakerMute, &QAbstractButton::clicked, this, [volume] { volume->speakerMuteCommand(); });
}

void CKivSoftPhoneDlg::connectControls()
{
    warnWhenPasswordCannotBeKept(*m_face.savePasswordBox, m_services.secrets,
                                 [this](const QString& text) { showBox(text); });
    for (int key = 0; key < m_face.dialPad.size(); ++key) {
        const QChar character = QLatin1Char(PhoneFace::dialKeys[key]);
        connect(m_face.dialPad[key], &QAbstractButton::clicked, this,
                [this, character] { m_model->numberEntry().dialPad(character); });
    }
    // The check buttons act when the user changes their state, by mouse, key or assistive
    // technology (whose Toggle action changes the state without a click); the marks the model sets
    // through the view act on nothing.
    const auto onToggle = [this](QAbstractButton* button, auto action) {
        connect(button, &QAbstractButton::toggled, this, [this, action] {
            if (!m_modelSetsChecks)
                action();
        });
    };
    for (int line = 0; line < m_face.lines.size(); ++line)
        onToggle(m_face.lines[line], [this, line] { m_model->lines().selectLine(line); });
    onToggle(m_face.hold, [this] { m_model->features().hold(); });
    onToggle(m_face.transfer, [this] { m_model->features().transferButton(); });
    onToggle(m_face.conference, [this] { m_model->features().conference(); });
    onToggle(m_face.autoAnswer, [this] { m_model->features().toggleAutoAnswer(); });
    onToggle(m_face.doNotDisturb, [this] { m_model->features().toggleDoNotDisturb(); });

    const auto onClick = [this](QAbstractButton* button, auto action) {
        connect(button, &QAbstractButton::clicked, this, action);
    };
    onClick(m_face.call, [this] { m_model->calls().call(); });
    onClick(m_face.end, [this] { m_model->calls().end(); });
    onClick(m_face.back, [this] { m_model->numberEntry().deleteLast(); });
    onClick(m_face.clear, [this] { m_model->numberEntry().clearNumber(); });
    onClick(m_face.play, [this] { m_model->features().play(); });
    onClick(m_face.account, [this] { m_model->features().openAccountPage(); });
    onClick(m_face.minimize, [this] {
        showMinimized();
        focusSink();
    });
    onClick(m_face.close, [this] { closeCommand(); });
    onClick(m_face.help, [this] {
        if (!m_services.modalGuard.isSet())
            openAboutBox();
    });
    onClick(m_face.recentCalls, [this] { showRecentCallsWindow(); });
    onClick(m_face.contacts, [this] { showContactsWindow(); });
    onClick(m_face.showContacts, [this] {
        if (m_services.sideWindows) {
            m_services.sideWindows->showContacts();
            m_face.showContacts->hide();
        }
    });
    onClick(m_face.showRecentCalls, [this] {
        if (m_services.sideWindows) {
            m_services.sideWindows->showRecentCalls();
            m_face.showRecentCalls->hide();
        }
    });
    onClick(m_face.menu, [this] { menuButtonCommand(); });
}

// --- opening -------------------------------------------------------------------------------------

void CKivSoftPhoneDlg::open(const StartupAccount& opening)
{
    CallState& state = m_model->state();
    PhoneSession& session = m_model->session();
    m_started = true;
    m_account = AccountRecord{opening.savePassword, opening.brandPin, opening.userName, opening.password};
    session.registeredUser = opening.registeredUser;
    session.accountId = opening.accountId;
    accountToFields();

    if (m_services.loginDialog.reopenedFromPhone())
        hide();
    if (m_services.checkSoundCard)
        m_services.checkSoundCard();

    m_services.flags.loginDone = true;
    session.connectivityNeverLost = true;
    session.readyStatusShown = true;
    state.phoneReady = true;
    state.autoAnswer = false;
    state.doNotDisturb = false;
    state.transferMode = false;
    state.conferenceActive = false;
    focusSink();
    state.checkOnly(0);

    showKeypad();
    m_face.call->setEnabled(true);
    for (QWidget* control : {static_cast<QWidget*>(m_face.micSlider), static_cast<QWidget*>(m_face.speakerSlider),
                             static_cast<QWidget*>(m_face.micMute), static_cast<QWidget*>(m_face.speakerMute)})
        control->show();
    setButtonChecked(PhoneButton::Transfer, false);
    m_face.balance->hide();
    if (m_volume)
        m_volume->setUpVolumeControls();
    for (PhoneLabel label : {PhoneLabel::Status, PhoneLabel::Number, PhoneLabel::CallTimer, PhoneLabel::Caption,
                             PhoneLabel::Internet, PhoneLabel::PhoneName})
        setLabelText(label, QString());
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

    m_trayIcon->show();

    push();
    m_model->lines().resetLines();
    const bool configured = runSequence();
    if (configured && !m_skipBalance)
        queryBalance();

    m_face.caption->show();
    m_face.footer->show();
    setLabelText(PhoneLabel::Status, session.readyText());
    state.phoneReady = true;
    phoneTimers().start(PhoneTimers::kConnectivity, kConnectivityPeriodMs);
}

bool CKivSoftPhoneDlg::runSequence()
{
    m_skipBalance = false;
    m_engineShutDown = false;
    return m_services.setup.runPhoneWindowSequence(*this, m_services.loginDialog) == EngineSetup::Outcome::Configured;
}

void CKivSoftPhoneDlg::exec()
{
    if (!m_leaving) {
        // The window runs its own loop until it closes, but it blocks no other window: the side
        // windows beside it and the tray icon must take clicks while it is up.
        if (!m_services.loginDialog.reopenedFromPhone())
            show();
        QEventLoop loop;
        m_runLoop = &loop;
        loop.exec();
        m_runLoop = nullptr;
    }
    // Whatever ended the run, the registration must not outlive the phone.
    shutdownEngine();
    m_trayIcon->hide();
}

void CKivSoftPhoneDlg::close()
{
    // Start-up's automatic-login fallback: it has written the account file its own way.
    saveContactsAndCallLog(m_services.dataFolder, m_services.contactBook.contacts(), m_services.recentCalls.log());
    leave();
}

// --- ways out ------------------------------------------------------------------------------------

void CKivSoftPhoneDlg::saveAndExit()
{
    if (m_leaving || !m_started)
        return;
    const ExitSave saved = saveFilesForExit(m_services.dataFolder, m_services.contactBook.contacts(),
                                            m_services.recentCalls.log(), m_account, m_services.secrets);
    if (saved == ExitSave::FolderMissing)
        return; // nothing could be saved: the phone keeps running
    leave();
}

void CKivSoftPhoneDlg::terminate()
{
    // Save first and leave at once: whoever ends the process does not wait for long. The engine's
    // shutdown takes the registration away.
    if (m_started) {
        saveAndExit();
        if (!m_leaving)
            leave(); // the files could not be written, but the process is ending anyway
    } else {
        shutdownEngine();
        QCoreApplication::exit(0);
    }
    // Boxes and dialogs still open end as cancelled, without their own way out: a login dialog's
    // close would put the previous account back first (a provisioning exchange, a registration,
    // a wait), long after the session manager has given up on the phone.
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

void CKivSoftPhoneDlg::leave()
{
    m_leaving = true;
    shutdownEngine();
    m_trayIcon->hide();
    phoneTimers().stop(PhoneTimers::kConnectivity);
    hideSideWindows();
    hide();
    if (m_runLoop)
        m_runLoop->quit();
}

void CKivSoftPhoneDlg::shutdownEngine()
{
    if (m_engineShutDown)
        return;
    m_engineShutDown = true;
    m_services.engine.shutdown();
}

void CKivSoftPhoneDlg::showBox(const QString& text)
{
    hideSideWindows();
    ModalGuard::Hold hold(m_services.modalGuard);
    m_services.prompter.information(text);
}

bool CKivSoftPhoneDlg::askToQuit()
{
    hideSideWindows();
    ModalGuard::Hold hold(m_services.modalGuard);
    return m_services.prompter.confirm(QStringLiteral("Are you sure you want to close the Application?"),
                                       QStringLiteral("Confirm to Quit"));
}

void CKivSoftPhoneDlg::closeCommand()
{
    const CallState& state = m_model->state();
    if (state.phoneReady && state.active().busy()) {
        if (!m_services.modalGuard.isSet())
            showBox(QStringLiteral("Please disconnect call first"));
        return;
    }
    if (m_services.modalGuard.isSet() || !askToQuit())
        return;
    if (!state.phoneReady)
        return;
    if (state.active().incoming)
        showBox(QStringLiteral("Please Disconnect the call"));
    else
        saveAndExit();
}

void CKivSoftPhoneDlg::exitCommand()
{
    if (m_model->state().phoneReady && sideWindowBoxOpen())
        return;
    closeCommand();
}

void CKivSoftPhoneDlg::escapeCommand()
{
    if (m_services.modalGuard.isSet() || !askToQuit())
        return;
    if (m_model->state().active().incoming)
        showBox(QStringLiteral("Please Disconnect the call"));
    else
        saveAndExit(); // shuts the engine down too, as every way out does
}

void CKivSoftPhoneDlg::closePhoneWindow()
{
    saveAndExit();
}

void CKivSoftPhoneDlg::showMessage(const QString& text)
{
    if (!m_services.modalGuard.isSet())
        showBox(text);
}

void CKivSoftPhoneDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!m_leaving)
        closeCommand();
}

bool CKivSoftPhoneDlg::sideWindowBoxOpen() const
{
    return m_services.sideWindows && m_services.sideWindows->multipleCallsBoxOpen();
}

// --- menu, about, account login ------------------------------------------------------------------

void CKivSoftPhoneDlg::aboutCommand()
{
    const CallState& state = m_model->state();
    if ((state.phoneReady && sideWindowBoxOpen()) || m_services.modalGuard.isSet())
        return;
    if (callInProgress(state.active()))
        showBox(QStringLiteral("Call is in progress"));
    else
        openAboutBox();
}

void CKivSoftPhoneDlg::openAboutBox()
{
    hideSideWindows();
    ModalGuard::Hold hold(m_services.modalGuard);
    AboutBox box(m_services.engine.version(), this);
    box.exec();
}

void CKivSoftPhoneDlg::menuButtonCommand()
{
    if (m_model->state().active().busy())
        return;
    m_menu->popup(normalGeometry().topLeft() + QPoint(30, 210));
}

void CKivSoftPhoneDlg::bringForward()
{
    showNormal();
    raise();
    activateWindow();
    m_windowShown = true;
    // A box over the phone keeps the keyboard: it comes forward with it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void CKivSoftPhoneDlg::offerLink(const QString& address)
{
    ModalGuard::Hold hold(m_services.modalGuard);
    if (!putLinkNumber(*this, m_services.prompter, address, m_services.homeRegion))
        return;
    setLabelText(PhoneLabel::Status, QStringLiteral("Number from a link: press Call to dial"));
    focusSink();
}

bool CKivSoftPhoneDlg::linkMustWait() const
{
    QWidget* modal = QApplication::activeModalWidget();
    return m_services.modalGuard.isSet() || sideWindowBoxOpen() || (modal && modal != this) ||
           m_model->state().active().busy();
}

void CKivSoftPhoneDlg::trayActivated(int reason)
{
    const bool loginDone = m_services.flags.loginDone;
    switch (reason) {
    case QSystemTrayIcon::Trigger: {
        // While Account Login is up, the icon hides and shows its dialog instead. Minimised, not
        // hidden: a hidden dialog would end as if it had been closed.
        QWidget* target = loginDone ? this : (m_openLogin ? m_openLogin->window() : nullptr);
        if (m_windowShown) {
            if (target)
                target->showMinimized();
            if (loginDone)
                hideSideWindows();
            m_windowShown = false;
        } else {
            if (target) {
                target->showNormal();
                target->raise();
                target->activateWindow();
            }
            if (loginDone)
                hideSideWindows();
            m_windowShown = true;
        }
        break;
    }
    case QSystemTrayIcon::DoubleClick:
        if (loginDone) {
            showNormal();
            hideSideWindows();
        }
        break;
    case QSystemTrayIcon::Context:
        raise();
        activateWindow();
        break;
    default:
        break;
    }
}

void CKivSoftPhoneDlg::accountLoginCommand()
{
    CallState& state = m_model->state();
    RegistrationFlags& flags = m_services.flags;
    if (!state.phoneReady) {
        showBox(QStringLiteral("You are not Registered"));
        return;
    }
    if (sideWindowBoxOpen() || m_services.modalGuard.isSet())
        return;
    if (callInProgress(state.active())) {
        hideSideWindows();
        if (m_model->session().internetUp)
            showBox(QStringLiteral("Call is in progress"));
        return;
    }

    hideSideWindows();
    std::unique_ptr<ReopenedLoginDialog> dialog =
        m_services.reloginFactory ? m_services.reloginFactory->create(*this, m_account) : nullptr;
    flags.reloginPending = true;
    shutdownEngine();
    flags.autoLoginPending = false;
    flags.autoLoginRegistered = false;
    m_services.sleeper.sleep(kReloginWaitMs);
    if (!dialog) {
        flags.reloginPending = false;
        return;
    }
    if (flags.reloginRejected) {
        dialog->close();
        closePhoneWindow();
        return;
    }
    flags.reloginPending = false;
    m_openLogin = dialog.get();
    const std::optional<AccountRecord> confirmed = dialog->exec();
    m_openLogin = nullptr;
    if (m_leaving)
        return;
    // However the dialog ended, an account is registered again (the new one, or the previous one
    // put back): the next way out and the next Account Login must take it away.
    m_engineShutDown = false;
    if (confirmed) {
        m_account = *confirmed;
        accountToFields();
        setLabelText(PhoneLabel::Status, m_model->session().readyText());
    }
}

// --- side windows --------------------------------------------------------------------------------

void CKivSoftPhoneDlg::showRecentCallsWindow()
{
    if (!m_model->state().phoneReady) {
        showBox(QStringLiteral("You are not Registered"));
        return;
    }
    if (!m_services.sideWindows)
        return;
    m_services.sideWindows->showRecentCallsAt(QPoint(x() - 273, y()));
    m_face.showRecentCalls->hide();
}

void CKivSoftPhoneDlg::showContactsWindow()
{
    if (!m_model->state().phoneReady) {
        showBox(QStringLiteral("You are not Registered"));
        return;
    }
    if (!m_services.sideWindows)
        return;
    m_services.sideWindows->showContactsAt(QPoint(x() + width() + 1, y()));
    m_face.showContacts->hide();
    focusSink();
}

bool CKivSoftPhoneDlg::activeLineBusy() const
{
    return m_model->state().active().busy();
}

bool CKivSoftPhoneDlg::readyToCall() const
{
    return m_model->state().phoneReady;
}

void CKivSoftPhoneDlg::setNumberDisplay(const QString& number)
{
    setLabelText(PhoneLabel::Number, number);
    m_model->state().dialString = number;
}

void CKivSoftPhoneDlg::setNameDisplay(const QString& name)
{
    setLabelText(PhoneLabel::PhoneName, name);
}

void CKivSoftPhoneDlg::dial()
{
    m_model->calls().call();
}

void CKivSoftPhoneDlg::recentCallsClosed()
{
    m_face.showRecentCalls->show();
}

void CKivSoftPhoneDlg::contactsClosed()
{
    m_face.showContacts->show();
}

// --- timers, keys, mouse -------------------------------------------------------------------------

PhoneTimers& CKivSoftPhoneDlg::phoneTimers()
{
    return m_services.timers ? *m_services.timers : *m_ownTimers;
}

void CKivSoftPhoneDlg::timerTick(int id)
{
    m_model->timers().onTimer(id);
}

bool CKivSoftPhoneDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || m_leaving)
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return false;

    m_model->state().phoneReady = true;
    if (!m_firstMessageSeen) {
        m_firstMessageSeen = true;
        focusAccountField(m_face.brandPinField);
    }
    // A key goes to the focused control first and then up through its parents: it is handled
    // once, where it first arrives.
    QWidget* keyTarget = focusWidget() ? focusWidget() : this;
    if (event->type() == QEvent::KeyPress && widget == keyTarget)
        return preprocessKey(static_cast<QKeyEvent*>(event));
    return false;
}

bool CKivSoftPhoneDlg::preprocessKey(QKeyEvent* key)
{
    CallState& state = m_model->state();
    const int code = key->key();
    if (code == Qt::Key_Escape || code == Qt::Key_F4) {
        escapeCommand();
        return true;
    }
    if (code == Qt::Key_Tab || code == Qt::Key_Backtab) {
        tabCycle(code == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }

    focusSink();
    if (code >= Qt::Key_F1 && code <= Qt::Key_F6) {
        // Only the check marks move; the active line stays.
        state.checkOnly(code - Qt::Key_F1);
        push();
        return code == Qt::Key_F1;
    }
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        // A held Enter repeats: only the press calls or ends, so that holding it neither ends the
        // call it has just placed nor opens box after box.
        if (!key->isAutoRepeat())
            m_model->calls().enterPressed();
        return true;
    }
    if (shortcutKey(key))
        return true;
    const QString text = key->text();
    if (text.size() == 1 && !key->modifiers().testFlag(Qt::ControlModifier))
        return m_model->numberEntry().typed(text.front());
    return false;
}

QList<std::pair<int, QAbstractButton*>> CKivSoftPhoneDlg::shortcutButtons() const
{
    QList<std::pair<int, QAbstractButton*>> keys{
        {Qt::Key_H, m_face.hold},         {Qt::Key_T, m_face.transfer},     {Qt::Key_C, m_face.conference},
        {Qt::Key_A, m_face.autoAnswer},   {Qt::Key_D, m_face.doNotDisturb}, {Qt::Key_R, m_face.recentCalls},
        {Qt::Key_K, m_face.contacts},     {Qt::Key_M, m_face.menu},         {Qt::Key_P, m_face.account},
        {Qt::Key_E, m_face.end},          {Qt::Key_N, m_face.minimize},
    };
    for (int line = 0; line < m_face.lines.size(); ++line)
        keys.append({Qt::Key_1 + line, m_face.lines[line]});
    return keys;
}

void CKivSoftPhoneDlg::describeShortcuts()
{
    for (const auto& [shortcut, button] : shortcutButtons())
        button->setAccessibleDescription(QKeySequence(Qt::ALT | Qt::Key(shortcut)).toString(QKeySequence::NativeText));
}

// Alt + a letter or digit reaches every button on the face, since Tab does not move through them.
bool CKivSoftPhoneDlg::shortcutKey(QKeyEvent* key)
{
    if (!key->modifiers().testFlag(Qt::AltModifier))
        return false;
    for (const auto& [shortcut, button] : shortcutButtons()) {
        if (key->key() == shortcut) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return false;
}

void CKivSoftPhoneDlg::tabCycle(bool shiftHeld)
{
    if (shiftHeld)
        showBox(QStringLiteral("Shif+Tab is not working on this page"));
    const QList<QWidget*> cycle{m_face.brandPinField, m_face.userNameField, m_face.passwordField,
                                m_face.savePasswordBox};
    m_tabPosition = (m_tabPosition + 1) % cycle.size();
    focusAccountField(cycle[m_tabPosition]);
}

void CKivSoftPhoneDlg::focusAccountField(QWidget* field)
{
    // The account fields are kept out of view: a hidden field given the focus would swallow
    // every key, so the focus only moves to a field that is shown.
    if (field->isHidden())
        return;
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

void CKivSoftPhoneDlg::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(*event);
    focusSink();
    QWidget::mousePressEvent(event);
}

void CKivSoftPhoneDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(*event);
    QWidget::mouseMoveEvent(event);
}

void CKivSoftPhoneDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}

void CKivSoftPhoneDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown after the login dialog, the window takes the keyboard, and within it the sink does:
    // typed digits are for the number, not for the first control in the focus chain.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        focusSink();
    });
}

void CKivSoftPhoneDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, SkinCatalog::pixmap(kFacePicture, painter.device()->devicePixelRatioF()));
    // The internet warning is written in pure red, which reads at 4.5:1 only on a near-black
    // ground: the ground shows while the warning does.
    if (!m_face.internet->text().isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x0b, 0x14, 0x20));
        painter.drawRoundedRect(QRectF(m_face.internet->geometry()), 4, 4); // repainted with the label
    }
}

void CKivSoftPhoneDlg::push()
{
    const CallState& state = m_model->state();
    for (int n = 0; n < kLineCount; ++n)
        setLineChecked(n, state.lineChecks[n] != 0);
    setLabelText(PhoneLabel::Number, state.dialString);
}

void CKivSoftPhoneDlg::accountToFields()
{
    m_face.brandPinField->setText(m_account.brandPin);
    m_face.userNameField->setText(m_account.userName);
    m_face.passwordField->setText(m_account.password);
    m_face.savePasswordBox->setChecked(m_account.savePassword != 0);
}

// --- PhoneView -----------------------------------------------------------------------------------

CKivLabel* CKivSoftPhoneDlg::label(PhoneLabel which) const
{
    switch (which) {
    case PhoneLabel::Status:
        return m_face.status;
    case PhoneLabel::Number:
        return m_face.number;
    case PhoneLabel::PhoneName:
        return m_face.phoneName;
    case PhoneLabel::CallTimer:
        return m_face.callTimer;
    case PhoneLabel::Caption:
        return m_face.caption;
    case PhoneLabel::Internet:
        return m_face.internet;
    case PhoneLabel::PlayFile:
        return m_face.playFile;
    }
    return m_face.status;
}

QAbstractButton* CKivSoftPhoneDlg::button(PhoneButton which) const
{
    switch (which) {
    case PhoneButton::Call:
        return m_face.call;
    case PhoneButton::End:
        return m_face.end;
    case PhoneButton::Hold:
        return m_face.hold;
    case PhoneButton::Transfer:
        return m_face.transfer;
    case PhoneButton::Conference:
        return m_face.conference;
    case PhoneButton::AutoAnswer:
        return m_face.autoAnswer;
    case PhoneButton::DoNotDisturb:
        return m_face.doNotDisturb;
    case PhoneButton::Play:
        return m_face.play;
    }
    return m_face.call;
}

void CKivSoftPhoneDlg::setLabelText(PhoneLabel which, const QString& text)
{
    label(which)->setText(text);
    // The status follows every step of a call: the line buttons' marks follow with it.
    if (which == PhoneLabel::Status)
        showLineStates();
}

void CKivSoftPhoneDlg::showLineStates()
{
    // Once the operation that changed the status has set the line's flags too.
    if (m_lineStatesDue)
        return;
    m_lineStatesDue = true;
    QMetaObject::invokeMethod(this, [this] {
        m_lineStatesDue = false;
        markLineStates();
    }, Qt::QueuedConnection);
}

void CKivSoftPhoneDlg::markLineStates()
{
    static const QColor connected(0x2e, 0x9d, 0x48);
    static const QColor underWay(0x3f, 0x86, 0xd4);
    const LineTable& lines = m_model->state().lineTable;
    for (int n = 0; n < kLineCount; ++n) {
        const LineRecord& line = lines[n];
        QColor mark;
        if (line.connected && !line.onHold && !line.inConference)
            mark = connected;
        else if ((line.dialing || line.ringing || line.answering || line.callId >= 0) && !line.connected
                 && !line.incoming && !line.onHold)
            mark = underWay;
        m_face.lines[n]->setStateMark(mark);
    }
}

QString CKivSoftPhoneDlg::labelText(PhoneLabel which) const
{
    return label(which)->text();
}

void CKivSoftPhoneDlg::setLabelVisible(PhoneLabel which, bool visible)
{
    label(which)->setVisible(visible);
}

void CKivSoftPhoneDlg::setButtonEnabled(PhoneButton which, bool enabled)
{
    button(which)->setEnabled(enabled);
}

void CKivSoftPhoneDlg::setButtonChecked(PhoneButton which, bool checked)
{
    QAbstractButton* target = button(which);
    const QScopedValueRollback<bool> fromModel(m_modelSetsChecks, true);
    target->setCheckable(true);
    target->setChecked(checked);
}

bool CKivSoftPhoneDlg::isButtonChecked(PhoneButton which) const
{
    return button(which)->isChecked();
}

void CKivSoftPhoneDlg::setButtonText(PhoneButton which, const QString& text)
{
    button(which)->setText(text);
}

QString CKivSoftPhoneDlg::buttonText(PhoneButton which) const
{
    return button(which)->text();
}

void CKivSoftPhoneDlg::setHoldButtonImages(HoldButtonImages images)
{
    if (images == HoldButtonImages::Standard)
        m_face.hold->setPictures(211, 206);
    else
        m_face.hold->setPictures(206, 206);
}

void CKivSoftPhoneDlg::setLineButtonImage(int line, LineButtonImage image)
{
    if (line < 0 || line >= kLineCount)
        return;
    CheckPictureButton* target = m_face.lines[line];
    const LinePictures& pictures = linePictures[line];
    showLineStates();
    switch (image) {
    case LineButtonImage::Idle:
        target->setPictures(pictures.idle, pictures.idleHighlighted);
        break;
    case LineButtonImage::OnHold:
        target->setPictures(pictures.onHold, pictures.onHold);
        break;
    case LineButtonImage::Incoming:
        target->setPictures(pictures.incoming, pictures.incoming);
        break;
    case LineButtonImage::Conference: {
        // Its own colour, so a member of the conference is seen at a glance.
        const QString conference = QStringLiteral("LINECONF%1").arg(line + 1);
        target->setPictures(conference, conference);
        break;
    }
    }
}

void CKivSoftPhoneDlg::setLineButtonToolTip(int line, const QString& toolTip)
{
    if (line >= 0 && line < kLineCount)
        m_face.lines[line]->setToolTip(toolTip);
}

void CKivSoftPhoneDlg::setLineChecked(int line, bool checked)
{
    if (line >= 0 && line < kLineCount) {
        const QScopedValueRollback<bool> fromModel(m_modelSetsChecks, true);
        m_face.lines[line]->setChecked(checked);
    }
}

bool CKivSoftPhoneDlg::isLineChecked(int line) const
{
    return line >= 0 && line < kLineCount && m_face.lines[line]->isChecked();
}

void CKivSoftPhoneDlg::showKeypad()
{
    for (SkinButton* key : m_face.dialPad) {
        key->setEnabled(true);
        key->show();
    }
    for (QWidget* control : {static_cast<QWidget*>(m_face.call), static_cast<QWidget*>(m_face.recentCalls),
                             static_cast<QWidget*>(m_face.menu), static_cast<QWidget*>(m_face.account),
                             static_cast<QWidget*>(m_face.contacts), static_cast<QWidget*>(m_face.back)}) {
        control->setEnabled(true);
        control->show();
    }
}

void CKivSoftPhoneDlg::focusSink()
{
    m_face.focusSink->setFocus();
}

void CKivSoftPhoneDlg::hideSideWindows()
{
    if (m_services.sideWindows)
        m_services.sideWindows->hideAll();
}

void CKivSoftPhoneDlg::flashWindow()
{
    QApplication::alert(this, 500);
}

void CKivSoftPhoneDlg::openAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(address);
}

QString CKivSoftPhoneDlg::chooseSoundFile()
{
    CentredDialog<QFileDialog> dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QFileDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).fileName();
}

// --- PhoneWindowAccess, PhoneWindowForLogin, balance ---------------------------------------------

void CKivSoftPhoneDlg::showRegistrationState(const QString& text)
{
    setLabelText(PhoneLabel::Status, text);
}

void CKivSoftPhoneDlg::enableSavePasswordBox()
{
    m_face.savePasswordBox->setEnabled(true);
}

void CKivSoftPhoneDlg::showHeader(const QString& text)
{
    setLabelText(PhoneLabel::Caption, text);
}

void CKivSoftPhoneDlg::showFooter(const QString& text)
{
    m_face.footer->setText(text);
}

void CKivSoftPhoneDlg::keepReplyValues(const PhoneReplyValues& values)
{
    m_reply = values;
    m_model->session().registrarAddress = values.registrarIp;
    m_model->session().accountPageAddress = values.myAccounts;
}

void CKivSoftPhoneDlg::setRegisteredUser(const QString& userName)
{
    m_model->session().registeredUser = userName;
}

void CKivSoftPhoneDlg::setAccountId(int accountId)
{
    m_model->session().accountId = accountId;
}

void CKivSoftPhoneDlg::hidePhoneWindow()
{
    hide();
}

void CKivSoftPhoneDlg::showPhoneWindowAt(const QPoint& topLeft)
{
    move(topLeft);
    show();
}

void CKivSoftPhoneDlg::takeLogin(const AccountRecord& account, const QString& registeredUser, int accountId)
{
    m_account = account;
    accountToFields();
    m_model->session().registeredUser = registeredUser;
    m_model->session().accountId = accountId;
}

void CKivSoftPhoneDlg::runPhoneWindowSequenceAndBalance()
{
    if (runSequence() && !m_skipBalance)
        queryBalance();
}

void CKivSoftPhoneDlg::runPhoneWindowSequence()
{
    runSequence();
}

void CKivSoftPhoneDlg::setInternetUp(bool up)
{
    m_model->session().internetUp = up;
}

void CKivSoftPhoneDlg::setBalanceText(const QString& text)
{
    m_face.balance->setText(text);
}

void CKivSoftPhoneDlg::showBalance()
{
    m_face.balance->show();
}

void CKivSoftPhoneDlg::queryBalance()
{
    m_balance.queryBalance(m_reply.balance, m_account.userName, m_account.password);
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

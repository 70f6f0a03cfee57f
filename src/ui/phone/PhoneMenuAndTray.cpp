// The phone window's menu, tray icon, About box and links.
#include "ui/phone/PhoneMenuAndTray.h"

#include "engine/EngineApi.h"
#include "enginesetup/RegistrationFlags.h"
#include "phone/ModalGuard.h"
#include "settings/ApplicationPreferences.h"
#include "settings/Autostart.h"
#include "ui/LinkOffer.h"
#include "ui/about/AboutBox.h"
#include "ui/phone/CKivSoftPhoneDlg.h"
#include "ui/skin/SkinCatalog.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
// The skin picture used for both the tray icon and phoneIcon().
constexpr int kIconPicture = 302;
} // namespace

QIcon PhoneMenuAndTray::phoneIcon()
{
    return SkinCatalog::icon(kIconPicture);
}

// The menu and the tray icon have the window as their Qt parent, so the window deletes them.
PhoneMenuAndTray::PhoneMenuAndTray(CKivSoftPhoneDlg& window)
    : m_window(window), m_menu(new QMenu(QStringLiteral("Menu"), &window)),
      m_trayIcon(new QSystemTrayIcon(&window))
{
    m_menu->setObjectName(QStringLiteral("phoneMenu"));
    QAction* login = m_menu->addAction(QStringLiteral("Account Login"), this,
                                       [this] { m_window.accountLogin().accountLoginCommand(); });
    login->setObjectName(QStringLiteral("accountLoginAction"));
    m_menu->addSeparator();
    QAction* about = m_menu->addAction(QStringLiteral("About..."), this, [this] { aboutCommand(); });
    about->setObjectName(QStringLiteral("aboutAction"));
    // The user's own choice, kept in the preferences and the desktop's autostart entry; the mark
    // shows what the entry does now (the desktop's settings may have switched it meanwhile).
    QAction* startAtLogOn = m_menu->addAction(QStringLiteral("Start at log-on"));
    startAtLogOn->setObjectName(QStringLiteral("startAtLogOnAction"));
    startAtLogOn->setCheckable(true);
    // Reads the autostart entry's current state. It runs at construction, each time the menu is
    // about to show, and after each toggle.
    const auto showStartAtLogOn = [this, startAtLogOn] {
        startAtLogOn->setChecked(startsAtLogOn(m_window.services().autostart));
    };
    showStartAtLogOn();
    connect(m_menu, &QMenu::aboutToShow, this, showStartAtLogOn);
    // `on` is the state the click asked for. After saving it, the mark is read back from the entry
    // rather than left as clicked.
    connect(startAtLogOn, &QAction::triggered, this, [this, showStartAtLogOn](bool on) {
        const PhoneWindowServices& services = m_window.services();
        chooseStartAtLogOnPreference(services.dataFolder, services.autostart, services.programPath, on);
        showStartAtLogOn();
    });
    m_menu->addSeparator();
    QAction* exit =
        m_menu->addAction(QStringLiteral("Exit"), this, [this] { m_window.exits().exitCommand(); });
    exit->setObjectName(QStringLiteral("exitAction"));

    m_trayIcon->setIcon(phoneIcon());
    m_trayIcon->setToolTip(QStringLiteral("Quarn"));
    // The tray shows the menu itself, where the pointer is: a Wayland client cannot know that place,
    // and a desktop's status-icon host draws the menu as its own.
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(reason); });
}

void PhoneMenuAndTray::aboutCommand()
{
    PhoneContext& context = m_window.model().context();
    // Quietly ignored while a side-window box is open on a ready phone, or while any guarded box
    // is up. During a call, a message box appears instead of the About box.
    if ((context.state.phoneReady && m_window.exits().sideWindowBoxOpen()) ||
        context.services.modalGuard.isSet())
        return;
    if (context.state.active().callInProgress())
        context.showBox(QStringLiteral("Call is in progress"));
    else
        openAboutBox();
}

void PhoneMenuAndTray::helpCommand()
{
    if (!m_window.services().modalGuard.isSet())
        openAboutBox();
}

// The guard is held for the box's whole life, so helpCommand, aboutCommand and linkMustWait all
// see a box up until it closes.
void PhoneMenuAndTray::openAboutBox()
{
    m_window.view().hideSideWindows();
    ModalGuard::Hold hold(m_window.services().modalGuard);
    AboutBox box(m_window.services().engine.version(), &m_window, m_window.keys().keysHelp());
    box.exec();
}

// Ignored while the active line is busy.
void PhoneMenuAndTray::menuButtonCommand()
{
    if (m_window.model().state().active().busy())
        return;
    // Placed from the restored geometry, so the spot does not depend on the window being
    // maximised: a window at (100, 50) puts the menu at (130, 260).
    m_menu->popup(m_window.normalGeometry().topLeft() + QPoint(30, 210));
}

void PhoneMenuAndTray::bringForward()
{
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
    // So that the next tray click hides the window instead of showing it again.
    m_windowShown = true;
    // A box over the phone keeps the keyboard: it comes forward with it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &m_window) {
        modal->raise();
        modal->activateWindow();
    }
}

void PhoneMenuAndTray::offerLink(const QString& address)
{
    const PhoneWindowServices& services = m_window.services();
    // Held during putLinkNumber so that other commands see a box up. If it returns false, neither
    // the status nor the focus changes.
    ModalGuard::Hold hold(services.modalGuard);
    if (!putLinkNumber(m_window.sideWindowHost(), services.prompter, address,
                       m_window.model().session().homeRegion))
        return;
    m_window.view().setLabelText(PhoneLabel::Status,
                                 QStringLiteral("Number from a link: press Call to dial"));
    m_window.view().focusSink();
}

bool PhoneMenuAndTray::linkMustWait() const
{
    QWidget* modal = QApplication::activeModalWidget();
    // Any one of these makes the link wait: a guarded box, an open side-window box, a modal box
    // other than the phone, or a busy active line.
    return m_window.services().modalGuard.isSet() || m_window.exits().sideWindowBoxOpen() ||
           (modal && modal != &m_window) || m_window.model().state().active().busy();
}

void PhoneMenuAndTray::trayActivated(int reason)
{
    const bool loginDone = m_window.services().flags.loginDone;
    switch (reason) {
    case QSystemTrayIcon::Trigger: {
        // While Account Login is up, the icon hides and shows its dialog instead. Minimised, not
        // hidden: a hidden dialog would end as if it had been closed.
        QWidget* target = loginDone ? &m_window : m_window.accountLoginWindow();
        if (m_windowShown) {
            if (target)
                target->showMinimized();
            m_windowShown = false;
        } else {
            if (target) {
                target->showNormal();
                target->raise();
                target->activateWindow();
            }
            m_windowShown = true;
        }
        if (loginDone)
            m_window.view().hideSideWindows();
        break;
    }
    // A double click only restores the window after login, and never minimises it.
    case QSystemTrayIcon::DoubleClick:
        if (loginDone) {
            m_window.showNormal();
            m_window.view().hideSideWindows();
        }
        break;
    case QSystemTrayIcon::Context:
        m_window.raise();
        m_window.activateWindow();
        break;
    default:
        break;
    }
}

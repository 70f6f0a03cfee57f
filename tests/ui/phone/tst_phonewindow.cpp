#include "../SideWindowTesting.h"
#include "PhoneWindowRig.h"
#include "WidgetShots.h"
#include "app/PhoneWindowEffectsForwarder.h"
#include "contacts/ContactFile.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "enginesetup/ReopenedLoginDialog.h"
#include "history/CallLogFile.h"
#include "phone/CallTimers.h"
#include "settings/ApplicationPreferences.h"
#include "storage/AccountFile.h"
#include "ui/SideWindowPair.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/login/LoginWindow.h"
#include "ui/login/ReopenedMainLogin.h"
#include "ui/sidewindows/TreeToolTip.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// An opened phone window on the fake engine, shown offscreen.
struct OpenedPhone : PhoneWindowWorld
{
    RecordingSideWindows* side;
    CKivSoftPhoneDlg window;

    explicit OpenedPhone(RecordingSideWindows* sideWindows = nullptr,
                         ReopenedLoginDialogFactory* factory = nullptr,
                         const QJsonObject& reply = acceptingReply())
        : PhoneWindowWorld(nullptr, reply), side(sideWindows),
          window(PhoneWindowWorld::model, services(sideWindows, factory))
    {
        window.open(aliceAccount());
        window.show();
    }

    template <typename T = QWidget> T* control(const char* name) const
    {
        T* found = window.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QString text(const char* labelName) const { return control<QLabel>(labelName)->text(); }
    CallModel& model() { return window.model(); }
    // Where the desktop delivers a key: the window's focused control.
    QWidget* keys() { return window.focusWidget() ? window.focusWidget() : &window; }
    int engineCalls(const char* name) const { return int(fakeEngine.callsNamed(QLatin1String(name)).size()); }

    void click(const char* name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    void dial(const QString& digits)
    {
        for (QChar digit : digits)
            click(qPrintable(
                QStringLiteral("dialKey%1").arg(QString::fromLatin1(PhoneFace::dialKeys).indexOf(digit))));
    }
    // Dials on the pad, presses call and lets the engine connect the call; returns its id.
    int connectCall(const QString& digits)
    {
        dial(digits);
        click("callButton");
        const int id = model().state().active().callId;
        for (int callState :
             {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
            model().events().onCallState(id, callState);
        return id;
    }
    bool filesWritten() const
    {
        return QFile::exists(data.filePath(accountFileName)) &&
               QFile::exists(data.filePath(contactFileName)) && QFile::exists(data.filePath(callLogFileName));
    }
};

// Closes whatever modal window opens next, once it is up.
void closeNextModal(QString* title = nullptr)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (title) {
                QStringList texts;
                for (QLabel* label : modal->findChildren<QLabel*>())
                    texts << label->text();
                *title = texts.join(QLatin1Char('\n'));
            }
            modal->close();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Account Login's dialog: answers from a script; while it is up its window is shown and
// `whileOpen` runs.
class ScriptedRelogin : public ReopenedLoginDialogFactory
{
public:
    std::optional<AccountRecord> answer;
    int created = 0;
    int closed = 0;
    QWidget dialogWindow;
    std::function<void()> whileOpen;

    std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin& phone, const AccountRecord&) override
    {
        ++created;
        struct Handle : ReopenedLoginDialog
        {
            ScriptedRelogin& owner;
            PhoneWindowForLogin& phone;
            Handle(ScriptedRelogin& o, PhoneWindowForLogin& p) : owner(o), phone(p) {}
            std::optional<AccountRecord> exec() override
            {
                owner.dialogWindow.show();
                if (owner.whileOpen)
                    owner.whileOpen();
                owner.dialogWindow.hide();
                // As the real dialog does, a login that succeeds hands its account to the phone window.
                if (owner.answer)
                    phone.takeLogin(*owner.answer, owner.answer->userName, 9);
                return owner.answer;
            }
            void close() override { ++owner.closed; }
            QWidget* window() const override
            {
                return owner.dialogWindow.isVisible() ? &owner.dialogWindow : nullptr;
            }
        };
        return std::make_unique<Handle>(*this, phone);
    }
};

// Account Login's dialog with the real login window, open until something ends it. Its close
// button, or a close from the desktop, would put the previous account back: `restores` counts them.
class WindowedRelogin : public ReopenedLoginDialogFactory
{
public:
    std::function<void()> whileOpen;
    int restores = 0;
    std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin&, const AccountRecord&) override
    {
        struct Handle : ReopenedLoginDialog
        {
            WindowedRelogin& owner;
            explicit Handle(WindowedRelogin& o) : owner(o) {}
            std::optional<AccountRecord> exec() override
            {
                LoginWindow window;
                QObject::connect(&window, &LoginWindow::closeRequested, [&] {
                    ++owner.restores;
                    window.finish(false);
                });
                QTimer::singleShot(0, owner.whileOpen);
                window.exec();
                return std::nullopt;
            }
            void close() override {}
            QWidget* window() const override { return nullptr; }
        };
        return std::make_unique<Handle>(*this);
    }
};

} // namespace

class PhoneWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir().mkpath(QStringLiteral("shots")); }

    void openingShowsReadyAndHandsTheCallsToTheEngine();
    void centredBeforeItIsFirstShown();
    void aSavedAccountsWindowIsOnScreenBeforeTheEngineLoads();
    void dialPadAndKeyboardEnterTheNumber();
    void callTimerCounts();
    void connectivityLostAndBack();
    void enterRules();
    void startAtLogOnIsTheUsersChoice();
    void waysOutSaveAndShutDown_data();
    void waysOutSaveAndShutDown();
    void cancelOrCallKeepsRunning_data();
    void cancelOrCallKeepsRunning();
    void shiftTabAndF3();
    void menuFromTrayAndButton();
    void aboutBoxShowsVersionsUnderGuard();
    void sideWindowButtons();
    void aCallFromTheContactsIsLoggedUnderTheContactsName();
    void accountLogin();
    void accountLoginClosedLeavesTheEngineLive();
    void terminationWhileAccountLoginIsOpen();
    void aWayOutWhileAccountLoginIsOpenSignsInNoMore_data();
    void aWayOutWhileAccountLoginIsOpenSignsInNoMore();
    void registrationMessagesWaitForTheAboutBox();
    void trayHidesAndShowsTheAccountLoginDialog();
    void linesAndFeaturesByMouseAndKeyboard();
    void everyControlIsNamed();
    void theAltKeysAreTheButtonsKeyBindings();
    void hiddenFieldsAreNotInTheAccessibleTree();
    void readableByScreenReaders();
    void encryptedCallIsMarked_data();
    void encryptedCallIsMarked();
    void displayLabelsKeepApart();
    void checkButtonsActThroughTheirAccessibleToggle_data();
    void checkButtonsActThroughTheirAccessibleToggle();
    void outsideTextsAreShownAsText_data();
    void outsideTextsAreShownAsText();
};

// After a sign-in through the login dialog, which registered the account, the opening hands the
// call events to the engine and registers nothing again (the real registration at a registrar is
// tst_phonewindow_calls' automaticSignInRegisters).
void PhoneWindowTest::openingShowsReadyAndHandsTheCallsToTheEngine()
{
    OpenedPhone phone;
    for (const char* callback : {"onCallStateCallback", "onCallIncoming", "onDtmfDigitCallback"})
        QCOMPARE(phone.engineCalls(callback), 1);
    QCOMPARE(phone.engineCalls("dll_registerAccount"), 0);
    QCOMPARE(phone.text("statusLabel"), QStringLiteral("Ready : alice"));
    QCOMPARE(phone.text("captionLabel"), QStringLiteral("Quarn Talk"));
    QCOMPARE(phone.text("footerLabel"), QStringLiteral("Support 24/7"));
    QVERIFY(phone.timers.isRunning(PhoneTimers::kConnectivity));
    QVERIFY(phone.flags.loginDone);
    QVERIFY(phone.control("balanceLabel")->isVisible());
    QCOMPARE(phone.window.size(), QSize(272, 502));
    QVERIFY(phone.control("lineButton1")->property("checked").toBool());
    saveWidgetShots(phone.window, QStringLiteral("phone-idle"));
}

// A box shown while the window opens (the sound card check) stands over where the window will be.
void PhoneWindowTest::centredBeforeItIsFirstShown()
{
    PhoneWindowWorld world;
    CKivSoftPhoneDlg window(world.model, world.services());
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY((window.geometry().center() - screen.center()).manhattanLength() <= 2);
}

// A saved account signs in by itself, from the window's opening: the window is on screen first, and
// the engine loads after (here the load fails: its box finds the window up).
void PhoneWindowTest::aSavedAccountsWindowIsOnScreenBeforeTheEngineLoads()
{
    PhoneWindowWorld world;
    world.fakeEngine.loadSucceeds = false;
    world.fakeEngine.load();
    world.loginDialog.attempted = false;
    CKivSoftPhoneDlg window(world.model, world.services());
    std::optional<bool> onScreenAtTheLoad;
    world.prompter.whileOpen = [&] {
        if (!onScreenAtTheLoad && world.prompter.shown.last() == QStringLiteral("Unable to Load DLL"))
            onScreenAtTheLoad = window.isVisible() && window.windowHandle()->isExposed();
    };
    StartupAccount account = PhoneWindowWorld::aliceAccount();
    account.autoLoginPending = true;
    window.open(account);
    QCOMPARE(onScreenAtTheLoad, std::optional<bool>(true));
}

void PhoneWindowTest::dialPadAndKeyboardEnterTheNumber()
{
    OpenedPhone phone;
    phone.dial(QStringLiteral("12"));
    QTest::keyClicks(phone.keys(), QStringLiteral("3#"));
    QCOMPARE(phone.text("numberLabel"), QStringLiteral("123#"));
    phone.click("backButton");
    QCOMPARE(phone.text("numberLabel"), QStringLiteral("123"));
    QTest::keyClick(phone.keys(), Qt::Key_Backspace);
    QCOMPARE(phone.text("numberLabel"), QStringLiteral("12"));
    phone.click("clearButton");
    QCOMPARE(phone.text("numberLabel"), QString());
}

void PhoneWindowTest::callTimerCounts()
{
    OpenedPhone phone;
    phone.connectCall(QStringLiteral("100"));
    QCOMPARE(phone.text("statusLabel"), QStringLiteral("Connected..."));
    QCOMPARE(phone.fakeEngine.callsNamed(QStringLiteral("dll_makeCall")).first().args.value(1).toString(),
             QStringLiteral("sip:100@sip.example.net"));
    QVERIFY(phone.timers.isRunning(PhoneTimers::durationId(0)));
    phone.window.timerTick(PhoneTimers::durationId(0));
    QCOMPARE(phone.text("callTimerLabel"), QStringLiteral("00:00:00"));
    for (int tick = 1; tick < 3662; ++tick)
        phone.window.timerTick(PhoneTimers::durationId(0));
    QCOMPARE(phone.text("callTimerLabel"), QStringLiteral("01:01:01"));
    QTRY_VERIFY(phone.control<CheckPictureButton>("lineButton1")->stateMark().isValid());
    saveWidgetShots(phone.window, QStringLiteral("phone-in-call"));
}

void PhoneWindowTest::connectivityLostAndBack()
{
    OpenedPhone phone;
    phone.connection.connected = false;
    phone.window.timerTick(PhoneTimers::kConnectivity);
    QCOMPARE(phone.text("internetLabel"), QStringLiteral("! No Internet Access"));
    QCOMPARE(phone.text("statusLabel"), QString());
    saveWidgetShots(phone.window, QStringLiteral("phone-offline"));
    phone.connection.connected = true;
    phone.window.timerTick(PhoneTimers::kConnectivity);
    QCOMPARE(phone.text("statusLabel"), QStringLiteral("Ready : alice"));
    QCOMPARE(phone.text("internetLabel"), QString());
}

void PhoneWindowTest::enterRules()
{
    OpenedPhone phone;
    QTest::keyClick(phone.keys(), Qt::Key_Return);
    QCOMPARE(phone.prompter.shown, QStringList{QStringLiteral("Please Enter Phone Number")});

    const int id = phone.connectCall(QStringLiteral("100"));
    QTest::keyClick(phone.keys(), Qt::Key_Enter);
    QCOMPARE(phone.fakeEngine.callsNamed(QStringLiteral("dll_releaseCall")).size(), 1);
    QCOMPARE(phone.fakeEngine.callsNamed(QStringLiteral("dll_releaseCall")).first().args.first().toInt(), id);

    // After the end button, Enter does not end the call a second time.
    OpenedPhone second;
    second.connectCall(QStringLiteral("200"));
    second.click("endButton");
    QTest::keyClick(second.keys(), Qt::Key_Return);
    QCOMPARE(second.engineCalls("dll_releaseCall"), 1);

    // A held Enter (or a key the desktop left pressed) repeats: the repeats open no box and do not
    // end the call.
    OpenedPhone held;
    const auto repeatEnter = [&] {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(held.keys(), &repeat);
    };
    repeatEnter();
    QCOMPARE(held.prompter.shown, QStringList());
    held.connectCall(QStringLiteral("300"));
    repeatEnter();
    QCOMPARE(held.engineCalls("dll_releaseCall"), 0);
}

void PhoneWindowTest::startAtLogOnIsTheUsersChoice()
{
    OpenedPhone phone;
    phone.autostart.changeable = true;
    QMenu* menu = phone.window.menu();
    auto* item = menu->findChild<QAction*>(QStringLiteral("startAtLogOnAction"));
    QVERIFY(item && item->isCheckable());
    QCOMPARE(item->text(), QStringLiteral("Start at log-on"));
    QVERIFY(!item->isChecked());

    item->trigger();
    QVERIFY(item->isChecked());
    menu->adjustSize();
    QVERIFY(menu->grab().save(QStringLiteral("shots/menu-start-at-log-on.png")));
    QCOMPARE(phone.autostart.stored,
             std::optional<QByteArray>(autostartEntry(QStringLiteral("/usr/bin/quarn"))));
    // The preference is written too: the next opening registers the entry again.
    const QString file = phone.data.folder().filePath(applicationFileName);
    QVERIFY(QFileInfo::exists(file));
    phone.autostart.stored.reset();
    struct : TopmostWindow
    {
        void makeTopmost() override {}
    } window;
    QVERIFY(loadApplicationPreferences(phone.data.folder(), window, phone.autostart,
                                       QStringLiteral("/usr/bin/quarn"), QDir::currentPath()));
    QVERIFY(startsAtLogOn(phone.autostart));

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!startsAtLogOn(phone.autostart));
    QVERIFY(phone.autostart.stored->contains("Hidden=true\n"));

    // Switched on in the desktop's settings meanwhile: the menu shows it when it opens.
    phone.autostart.stored = autostartEntry(QStringLiteral("/usr/bin/quarn"));
    Q_EMIT menu->aboutToShow();
    QVERIFY(item->isChecked());
}

void PhoneWindowTest::waysOutSaveAndShutDown_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close button, OK") << QStringLiteral("close");
    QTest::newRow("menu Exit, OK") << QStringLiteral("exit");
    QTest::newRow("tray menu Exit, OK") << QStringLiteral("trayExit");
    QTest::newRow("Escape, OK") << QStringLiteral("escape");
    QTest::newRow("F4, OK") << QStringLiteral("f4");
    QTest::newRow("window close request") << QStringLiteral("closeEvent");
    QTest::newRow("start-up's automatic-login fallback") << QStringLiteral("fallback");
    QTest::newRow("terminated") << QStringLiteral("terminate");
    QTest::newRow("the account refused in service") << QStringLiteral("refused");
}

void PhoneWindowTest::waysOutSaveAndShutDown()
{
    QFETCH(QString, way);
    OpenedPhone phone;
    QVERIFY(!phone.filesWritten());
    phone.window.trayIcon()->show();
    if (way == QLatin1String("close"))
        phone.click("closeButton");
    else if (way == QLatin1String("exit"))
        phone.window.menu()->findChild<QAction*>(QStringLiteral("exitAction"))->trigger();
    else if (way == QLatin1String("trayExit"))
        phone.window.trayIcon()->contextMenu()->findChild<QAction*>(QStringLiteral("exitAction"))->trigger();
    else if (way == QLatin1String("escape"))
        QTest::keyClick(phone.keys(), Qt::Key_Escape);
    else if (way == QLatin1String("f4"))
        QTest::keyClick(phone.keys(), Qt::Key_F4);
    else if (way == QLatin1String("closeEvent"))
        phone.window.QWidget::close();
    else if (way == QLatin1String("fallback"))
        phone.window.close();
    else if (way == QLatin1String("refused"))
        phone.window.exits().closePhoneWindow();
    else
        phone.window.exits().terminate(QStringLiteral("signal SIGTERM received"));

    const bool confirmed = way != QLatin1String("fallback") && way != QLatin1String("terminate") &&
                           way != QLatin1String("refused");
    if (confirmed) {
        QCOMPARE(phone.prompter.shown.value(0),
                 QStringLiteral("Are you sure you want to close the Application?"));
        QCOMPARE(phone.prompter.titles, QStringList{QStringLiteral("Confirm to Quit")});
    }
    QCOMPARE(phone.engineCalls("dll_shutdown"), 1);
    QVERIFY(!phone.window.trayIcon()->isVisible());
    QVERIFY(!phone.window.isVisible());
    QVERIFY(QFile::exists(phone.data.filePath(contactFileName)));
    QVERIFY(QFile::exists(phone.data.filePath(callLogFileName)));
    if (way != QLatin1String("fallback")) {
        // The account is written by the "Save Password" rules: saved, it comes back whole.
        const AccountRecord saved = readAccountFile(phone.data.folder(), phone.secrets);
        QCOMPARE(saved.userName, QStringLiteral("alice"));
        QCOMPARE(saved.password, QStringLiteral("secret"));
    }

    // On the way out nothing signs in again: neither an Account Login nor the phone window's
    // sequence (a restore) starts the engine, registers or asks the provisioning server.
    QVERIFY(phone.flags.programEnding);
    const int provisioned = int(phone.provisioning.pins.size());
    phone.fakeEngine.clearCalls();
    phone.window.accountLogin().accountLoginCommand();
    phone.window.signIn().runPhoneWindowSequenceAndBalance();
    QCOMPARE(int(phone.provisioning.pins.size()), provisioned);
    QCOMPARE(phone.fakeEngine.callNames(), QStringList());
}

void PhoneWindowTest::cancelOrCallKeepsRunning_data()
{
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::newRow("idle, Cancel") << false
                                  << QStringList{
                                         QStringLiteral("Are you sure you want to close the Application?")};
    QTest::newRow("in a call") << true << QStringList{QStringLiteral("Please disconnect call first")};
}

void PhoneWindowTest::cancelOrCallKeepsRunning()
{
    QFETCH(bool, inCall);
    QFETCH(QStringList, expectedBoxes);
    OpenedPhone phone;
    if (inCall)
        phone.connectCall(QStringLiteral("100"));
    phone.prompter.answers = {false};
    phone.click("closeButton");
    QCOMPARE(phone.prompter.shown, expectedBoxes);
    QCOMPARE(phone.engineCalls("dll_shutdown"), 0);
    QVERIFY(phone.window.isVisible());
    QVERIFY(!phone.filesWritten());
    QVERIFY(!phone.modalGuard.isSet());
}

void PhoneWindowTest::shiftTabAndF3()
{
    OpenedPhone phone;
    QTest::keyClick(phone.keys(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(phone.prompter.shown, QStringList{QStringLiteral("Shif+Tab is not working on this page")});

    phone.model().lines().selectLine(1);
    QTest::keyClick(phone.keys(), Qt::Key_F3);
    QVERIFY(phone.control<QAbstractButton>("lineButton3")->isChecked());
    QVERIFY(!phone.control<QAbstractButton>("lineButton2")->isChecked());
    QCOMPARE(phone.model().state().activeLine, 1);
}

void PhoneWindowTest::menuFromTrayAndButton()
{
    OpenedPhone phone;
    QMenu* menu = phone.window.menu();
    // The tray icon's own menu: the tray shows it where the pointer is.
    QCOMPARE(phone.window.findChild<QSystemTrayIcon*>()->contextMenu(), menu);
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            items << action->text();
    }
    QCOMPARE(items, (QStringList{QStringLiteral("Account Login"), QStringLiteral("About..."),
                                 QStringLiteral("Start at log-on"), QStringLiteral("Exit")}));

    phone.click("menuButton");
    QTRY_VERIFY(menu->isVisible());
    menu->hide();

    phone.connectCall(QStringLiteral("100"));
    phone.click("menuButton");
    QTest::qWait(50);
    QVERIFY(!menu->isVisible());

    // The tray's left click minimises and restores.
    phone.window.commands().trayActivated(QSystemTrayIcon::Trigger);
    QVERIFY(phone.window.isMinimized());
    phone.window.commands().trayActivated(QSystemTrayIcon::Trigger);
    QVERIFY(!phone.window.isMinimized());
}

void PhoneWindowTest::aboutBoxShowsVersionsUnderGuard()
{
    OpenedPhone phone;
    QString shown;
    bool guardWhileOpen = false;
    closeNextModal(&shown);
    QTimer::singleShot(10, [&] { guardWhileOpen = phone.modalGuard.isSet(); });
    phone.window.commands().aboutCommand();
    QVERIFY(shown.contains(QStringLiteral("Quarn")));
    QVERIFY(shown.contains(QStringLiteral("Engine:")));
    QVERIFY(shown.contains(QStringLiteral("GNU General Public License")));
    QVERIFY(guardWhileOpen);
    QVERIFY(!phone.modalGuard.isSet());

    phone.connectCall(QStringLiteral("100"));
    phone.window.commands().aboutCommand();
    QCOMPARE(phone.prompter.shown, QStringList{QStringLiteral("Call is in progress")});
}

void PhoneWindowTest::sideWindowButtons()
{
    RecordingSideWindows side;
    OpenedPhone phone(&side);
    phone.window.move(400, 100);
    const QPoint at = phone.window.pos();
    phone.click("recentCallsButton");
    phone.click("contactsButton");
    QCOMPARE(side.calls, (QStringList{QStringLiteral("recent@%1,%2").arg(at.x() - 273).arg(at.y()),
                                      QStringLiteral("contacts@%1,%2").arg(at.x() + 272 + 1).arg(at.y())}));
    QVERIFY(phone.control("showRecentCallsButton")->isHidden());
    QVERIFY(phone.control("showContactsButton")->isHidden());
    phone.window.sideWindowHost().contactsClosed();
    QVERIFY(!phone.control("showContactsButton")->isHidden());
    phone.click("showContactsButton");
    QCOMPARE(side.calls.last(), QStringLiteral("contacts"));

    // While a side window's box is open, Exit does nothing at all.
    side.boxOpen = true;
    phone.window.exits().exitCommand();
    QVERIFY(phone.prompter.shown.isEmpty());

    // Without side windows the buttons only check readiness.
    OpenedPhone bare;
    bare.model().state().phoneReady = false;
    bare.window.findChild<QAbstractButton*>(QStringLiteral("recentCallsButton"))->click();
    QCOMPARE(bare.prompter.shown, QStringList{QStringLiteral("You are not Registered")});
}

// The contacts window dials through the phone window; when the call ends the phone logs it, and
// the recent-calls window shows it under the contact's name.
void PhoneWindowTest::aCallFromTheContactsIsLoggedUnderTheContactsName()
{
    PhoneWindowWorld world;
    SideWindowTesting::storeAnn(world.data.folder());
    CKivSoftPhoneDlg window(world.model, world.services());
    SideWindowPair pair(world.recentCalls, world.contactBook, window.sideWindowHost(), world.prompter);
    pair.setUp(world.data.folder());
    window.setSideWindows(&pair);
    window.open(PhoneWindowWorld::aliceAccount());
    window.show();

    pair.showContactsAt(QPoint(0, 0));
    auto& contacts = *pair.contactsWindow().findChild<QTreeWidget*>();
    SideWindowTesting::doubleClick(contacts, contacts.topLevelItem(0));
    QCOMPARE(window.view().labelText(PhoneLabel::Number), QStringLiteral("5550123"));
    const int id = window.model().state().active().callId;
    QVERIFY(id >= 0);
    for (int callState : {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
        window.model().events().onCallState(id, callState);
    window.timerTick(PhoneTimers::durationId(0));
    window.model().events().onCallState(id, QUARN_CALL_ENDED);

    auto& calls = *pair.recentCallsWindow().findChild<QTreeWidget*>();
    const QTreeWidgetItem* logged = calls.topLevelItem(0)->child(0);
    QVERIFY(logged);
    QCOMPARE(logged->text(0), QStringLiteral("5550123"));
    QVERIFY(logged->data(0, TreeToolTip::textRole).toString().contains(QStringLiteral("Ann")));
    QCOMPARE(world.recentCalls.log().entry(CallCategory::Dialed, 0).name, QStringLiteral("Ann"));
}

void PhoneWindowTest::accountLogin()
{
    ScriptedRelogin relogin;
    relogin.answer = AccountRecord{1, QStringLiteral("999"), QStringLiteral("bob"), QStringLiteral("pw")};
    OpenedPhone phone(nullptr, &relogin);
    phone.window.accountLogin().accountLoginCommand();
    QCOMPARE(relogin.created, 1);
    QCOMPARE(phone.engineCalls("dll_shutdown"), 1);
    QCOMPARE(phone.sleeper.waits, QList<int>{1500});
    QVERIFY(!phone.flags.reloginPending);
    QCOMPARE(phone.window.account().userName, QStringLiteral("bob"));
    QCOMPARE(phone.text("statusLabel"), QStringLiteral("Ready : bob"));

    // A call in progress keeps the dialog away.
    phone.window.timerTick(PhoneTimers::kConnectivity);
    phone.connectCall(QStringLiteral("100"));
    phone.window.accountLogin().accountLoginCommand();
    QCOMPARE(relogin.created, 1);
    QCOMPARE(phone.prompter.shown, QStringList{QStringLiteral("Call is in progress")});

    // Refused during the wait: the dialog and the phone close, saving.
    ScriptedRelogin refused;
    OpenedPhone other(nullptr, &refused);
    other.flags.reloginRejected = true;
    other.window.accountLogin().accountLoginCommand();
    QCOMPARE(refused.closed, 1);
    QVERIFY(other.filesWritten());
    QVERIFY(!other.window.isVisible());
}

void PhoneWindowTest::accountLoginClosedLeavesTheEngineLive()
{
    // Closed without an attempt, the dialog logged the previous account in again: every later step
    // that must take a registration away still calls the engine's shutdown.
    ScriptedRelogin relogin;
    OpenedPhone phone(nullptr, &relogin);
    phone.window.accountLogin().accountLoginCommand();
    QCOMPARE(phone.engineCalls("dll_shutdown"), 1);
    phone.window.accountLogin().accountLoginCommand();
    QCOMPARE(phone.engineCalls("dll_shutdown"), 2);
    phone.click("closeButton");
    QCOMPARE(phone.engineCalls("dll_shutdown"), 3);
    QVERIFY(phone.filesWritten());
}

void PhoneWindowTest::terminationWhileAccountLoginIsOpen()
{
    WindowedRelogin relogin;
    OpenedPhone phone(nullptr, &relogin);
    bool filesWrittenAtOnce = false;
    relogin.whileOpen = [&] {
        phone.window.exits().terminate(QStringLiteral("signal SIGTERM received"));
        filesWrittenAtOnce = phone.filesWritten();
    };
    phone.window.accountLogin().accountLoginCommand();
    QVERIFY(filesWrittenAtOnce);
    QCOMPARE(relogin.restores, 0); // the previous account was not put back first
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!phone.window.isVisible());
    QCOMPARE(phone.engineCalls("dll_shutdown"), 1); // Account Login's; nothing registered since
}

// A way out that comes while the Account Login dialog is open (the tray's Exit, the account refused,
// the session's end) ends the dialog with the program: the dialog does not stay up, and its close
// does not put the previous account back (a provisioning exchange, an engine start and a
// registration in a program on its way out).
void PhoneWindowTest::aWayOutWhileAccountLoginIsOpenSignsInNoMore_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("tray menu Exit, OK") << QStringLiteral("trayExit");
    QTest::newRow("the account refused") << QStringLiteral("refused");
    QTest::newRow("the session ends") << QStringLiteral("terminate");
}

void PhoneWindowTest::aWayOutWhileAccountLoginIsOpenSignsInNoMore()
{
    QFETCH(QString, way);
    // The real login dialog, built when Account Login asks for it.
    struct LaterFactory : ReopenedLoginDialogFactory
    {
        std::optional<MainLoginFactory> real;
        std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin& phone,
                                                    const AccountRecord& account) override
        {
            return real->create(phone, account);
        }
    } factory;
    OpenedPhone phone(nullptr, &factory);
    PhoneWindowEffectsForwarder effects(phone.modalGuard);
    effects.setTarget(&phone.window.exits());
    RegistrationStateHandler handler(phone.flags, effects);
    factory.real.emplace(LoginServices{phone.setup, phone.engine, phone.prompter, phone.balanceHttp,
                                       QByteArrayLiteral("https://connect.test/"), 100, phone.sleeper,
                                       phone.flags, handler, nullptr, nullptr});
    phone.provisioning.answer(acceptingReply());

    int provisioned = -1;
    QPointer<QWidget> dialog;
    bool opened = false;
    bool leftOpen = false;
    // (Timers owned by the window: none outlives the test.)
    QTimer::singleShot(0, &phone.window, [&] {
        dialog = QApplication::activeModalWidget();
        opened = qobject_cast<LoginWindow*>(dialog) != nullptr;
        provisioned = int(phone.provisioning.pins.size());
        phone.fakeEngine.clearCalls();
        if (way == QLatin1String("trayExit"))
            phone.window.trayIcon()
                ->contextMenu()
                ->findChild<QAction*>(QStringLiteral("exitAction"))
                ->trigger();
        else if (way == QLatin1String("refused"))
            phone.window.exits().closePhoneWindow();
        else
            phone.window.exits().terminate(QStringLiteral("the desktop session is ending"));
        // The user closes whatever is still open.
        QTimer::singleShot(0, &phone.window, [&] {
            leftOpen = dialog && dialog->isVisible();
            if (leftOpen)
                dialog->close();
        });
    });
    phone.window.accountLogin().accountLoginCommand();
    QCoreApplication::processEvents(); // the user's close, had the dialog stayed

    QVERIFY(opened);
    QVERIFY(!leftOpen);
    QVERIFY(phone.filesWritten());
    QCOMPARE(int(phone.provisioning.pins.size()), provisioned);
    const QStringList engineCalls = phone.fakeEngine.callNames();
    QVERIFY2(!engineCalls.contains(QStringLiteral("dll_init")), qPrintable(engineCalls.join(u' ')));
    QVERIFY2(!engineCalls.contains(QStringLiteral("dll_registerAccount")),
             qPrintable(engineCalls.join(u' ')));
    QVERIFY(!QApplication::activeModalWidget());
}

void PhoneWindowTest::registrationMessagesWaitForTheAboutBox()
{
    OpenedPhone phone;
    PhoneWindowEffectsForwarder effects(phone.modalGuard);
    effects.setTarget(&phone.window.exits());
    // The registrar refuses the account while About is open.
    QTimer::singleShot(10, [&] {
        effects.showMessage(RegistrationStateHandler::accountRefusedText());
        effects.closePhoneWindow();
    });
    closeNextModal();
    phone.window.commands().aboutCommand();
    QTRY_COMPARE(phone.prompter.shown, QStringList{RegistrationStateHandler::accountRefusedText()});
    QTRY_VERIFY(phone.filesWritten());
    QVERIFY(!phone.window.isVisible());
}

// While Account Login's dialog is up, the tray icon's left click hides and shows that dialog.
void PhoneWindowTest::trayHidesAndShowsTheAccountLoginDialog()
{
    ScriptedRelogin relogin;
    OpenedPhone phone(nullptr, &relogin);
    QList<bool> minimised;
    relogin.whileOpen = [&] {
        phone.flags.loginDone = false; // the dialog takes over, as the real one does when it opens
        for (int click = 0; click < 2; ++click) {
            phone.window.commands().trayActivated(QSystemTrayIcon::Trigger);
            minimised << relogin.dialogWindow.isMinimized();
        }
    };
    phone.window.accountLogin().accountLoginCommand();
    QCOMPARE(minimised, (QList<bool>{true, false}));
    QVERIFY(!phone.window.isMinimized());
}

void PhoneWindowTest::linesAndFeaturesByMouseAndKeyboard()
{
    OpenedPhone phone;
    const auto mark = [&](const char* name) { return phone.control<CheckPictureButton>(name)->stateMark(); };
    phone.dial(QStringLiteral("100"));
    phone.click("callButton");
    QTRY_COMPARE(mark("lineButton1"), QColor(0x3f, 0x86, 0xd4)); // under way
    const int first = phone.model().state().active().callId;
    for (int callState : {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
        phone.model().events().onCallState(first, callState);
    QTRY_COMPARE(mark("lineButton1"), QColor(0x2e, 0x9d, 0x48)); // connected
    QVERIFY(!mark("lineButton2").isValid());
    phone.click("lineButton2");
    QTRY_VERIFY(!mark("lineButton1").isValid()); // on hold: its own picture says so
    QCOMPARE(phone.model().state().activeLine, 1);
    QVERIFY(phone.model().state().lineTable[0].onHold);
    QCOMPARE(phone.control("lineButton1")->toolTip(), QStringLiteral("ON HOLD"));
    QCOMPARE(phone.fakeEngine.callsNamed(QStringLiteral("dll_holdCall")).first().args.first().toInt(), first);
    saveWidgetShots(phone.window, QStringLiteral("phone-line-on-hold"));

    // Alt+1 selects line 1 again and retrieves its call.
    QTest::keyClick(phone.keys(), Qt::Key_1, Qt::AltModifier);
    QCOMPARE(phone.model().state().activeLine, 0);
    QVERIFY(!phone.model().state().lineTable[0].onHold);
    QCOMPARE(phone.engineCalls("dll_retrieveCall"), 1);

    // The hold button, by mouse and by Alt+H.
    phone.click("holdButton");
    QVERIFY(phone.model().state().lineTable[0].onHold);
    QTest::keyClick(phone.keys(), Qt::Key_H, Qt::AltModifier);
    QVERIFY(!phone.model().state().lineTable[0].onHold);

    phone.click("autoAnswerButton");
    QVERIFY(phone.model().state().autoAnswer);
    QTest::keyClick(phone.keys(), Qt::Key_D, Qt::AltModifier);
    QVERIFY(phone.model().state().doNotDisturb);
    phone.click("transferButton");
    QVERIFY(phone.model().state().transferMode);
    QCOMPARE(phone.text("captionLabel"), QStringLiteral("Enter Number + Press Call"));
}

void PhoneWindowTest::everyControlIsNamed()
{
    OpenedPhone phone;
    int checked = 0;
    for (QWidget* control : phone.window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&phone.window) || qobject_cast<QLabel*>(control) ||
            qobject_cast<QMenu*>(control))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(control->objectName()));
        QVERIFY2(control->geometry().right() < 272 && control->geometry().bottom() < 502,
                 qPrintable(control->objectName()));
        ++checked;
    }
    QVERIFY(checked > 30);
    QCOMPARE(phone.control("holdButton")->accessibleDescription(),
             QKeySequence(QStringLiteral("Alt+H")).toString(QKeySequence::NativeText));
}

// A screen reader's key-binding field (AT-SPI GetKeyBinding reads the first action's key binding)
// holds each button's Alt key, and the About box lists the keys.
void PhoneWindowTest::theAltKeysAreTheButtonsKeyBindings()
{
    OpenedPhone phone;
    const QList<std::pair<const char*, QString>> keys{
        {"lineButton1", QStringLiteral("Alt+1")},        {"lineButton6", QStringLiteral("Alt+6")},
        {"holdButton", QStringLiteral("Alt+H")},         {"transferButton", QStringLiteral("Alt+T")},
        {"conferenceButton", QStringLiteral("Alt+C")},   {"autoAnswerButton", QStringLiteral("Alt+A")},
        {"doNotDisturbButton", QStringLiteral("Alt+D")}, {"endButton", QStringLiteral("Alt+E")},
        {"recentCallsButton", QStringLiteral("Alt+R")},  {"contactsButton", QStringLiteral("Alt+K")},
        {"menuButton", QStringLiteral("Alt+M")},         {"accountButton", QStringLiteral("Alt+P")},
        {"minimizeButton", QStringLiteral("Alt+N")}};
    for (const auto& [name, key] : keys) {
        const QString expected = QKeySequence(key).toString(QKeySequence::NativeText);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(phone.control(name));
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY2(actions && !actions->actionNames().isEmpty(), name);
        QCOMPARE(actions->keyBindingsForAction(actions->actionNames().first()), QStringList{expected});
        QCOMPARE(accessible->text(QAccessible::Accelerator), expected);
    }
    // A button without an Alt key has none, and keeps its name and role.
    QAccessibleInterface* call = QAccessible::queryAccessibleInterface(phone.control("callButton"));
    QCOMPARE(call->text(QAccessible::Accelerator), QString());
    QCOMPARE(call->text(QAccessible::Name), QStringLiteral("Dial"));
    QCOMPARE(call->role(), QAccessible::Button);
    QCOMPARE(QAccessible::queryAccessibleInterface(phone.control("holdButton"))->role(),
             QAccessible::CheckBox);

    bool listed = false;
    QTimer::singleShot(0, [&] {
        if (auto* about = QApplication::activeModalWidget()) {
            const QString text = about->findChild<QLabel*>(QStringLiteral("aboutKeys"))->text();
            listed = text.contains(QStringLiteral("Alt+H Place call on hold")) &&
                     text.contains(QStringLiteral("Alt+1 Line 1")) &&
                     text.contains(QStringLiteral("Alt+N Minimize"));
            saveWidgetShots(*about, QStringLiteral("about-keys"));
            about->close();
        }
    });
    phone.window.commands().helpCommand();
    QVERIFY(listed);
}

// The account fields the window keeps out of view hold no account text, and a screen reader's walk
// of the window does not meet them (nor any other hidden control).
void PhoneWindowTest::hiddenFieldsAreNotInTheAccessibleTree()
{
    OpenedPhone phone;
    for (const char* name : {"brandPinField", "userNameField", "passwordField"})
        QCOMPARE(phone.control<QLineEdit>(name)->text(), QString());
    QList<QAccessibleInterface*> walk{QAccessible::queryAccessibleInterface(&phone.window)};
    int seen = 0;
    while (!walk.isEmpty()) {
        QAccessibleInterface* node = walk.takeFirst();
        ++seen;
        if (auto* widget = qobject_cast<QWidget*>(node->object()))
            QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
        QVERIFY(node->role() != QAccessible::EditableText);
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            QVERIFY(child);
            QCOMPARE(node->indexOfChild(child), i);
            walk << child;
        }
    }
    QVERIFY(seen > 30);
}

// The window reaches assistive technology as a window named by its title; each label is read by
// its text, with what it is for as its description.
void PhoneWindowTest::readableByScreenReaders()
{
    OpenedPhone phone;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&phone.window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Quarn"));

    phone.connectCall(QStringLiteral("100"));
    phone.window.timerTick(PhoneTimers::durationId(0));
    const QList<std::pair<const char*, QString>> labels{
        {"statusLabel", QStringLiteral("Status")},
        {"numberLabel", QStringLiteral("Number")},
        {"callTimerLabel", QStringLiteral("Call duration")},
        {"balanceLabel", QStringLiteral("Balance")},
        {"encryptionLabel", QStringLiteral("Call encryption")}};
    for (const auto& [name, description] : labels) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(phone.control(name));
        QVERIFY2(!phone.text(name).isEmpty(), name);
        QCOMPARE(label->text(QAccessible::Name), phone.text(name));
        QCOMPARE(label->text(QAccessible::Description), description);
    }
}

// While the line's call is connected with encrypted media the display says "Encrypted" (read by a
// screen reader as the label's name, above). When the service asked for encrypted calls ("vpn" "on"),
// a call the engine reports in clear is ended and never shown as connected; without that, a clear
// call connects as before, unmarked.
void PhoneWindowTest::encryptedCallIsMarked_data()
{
    QTest::addColumn<QString>("vpn");
    QTest::addColumn<bool>("inClear");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("mark");

    QTest::newRow("asked, encrypted") << QStringLiteral("on") << false << true << QStringLiteral("Encrypted");
    QTest::newRow("asked, in clear") << QStringLiteral("on") << true << false << QString();
    QTest::newRow("not asked") << QStringLiteral("off") << true << true << QString();
}

void PhoneWindowTest::encryptedCallIsMarked()
{
    QFETCH(QString, vpn);
    QFETCH(bool, inClear);
    QFETCH(bool, connects);
    QFETCH(QString, mark);

    QJsonObject reply = acceptingReply();
    reply.insert(QStringLiteral("vpn"), vpn);
    OpenedPhone phone(nullptr, nullptr, reply);
    if (inClear)
        phone.fakeEngine.callsInClear << phone.fakeEngine.nextCallId;
    QVERIFY(phone.text("encryptionLabel").isEmpty());
    const int id = phone.connectCall(QStringLiteral("100"));

    QCOMPARE(phone.text("encryptionLabel"), mark);
    QCOMPARE(phone.model().state().active().connected(), connects);
    QCOMPARE(phone.text("statusLabel") == QLatin1String("Connected..."), connects);
    QCOMPARE(phone.timers.isRunning(PhoneTimers::durationId(0)), connects);
    const bool released = !phone.fakeEngine.callsNamed(QStringLiteral("dll_releaseCall")).isEmpty();
    QCOMPARE(released, !connects);
    if (!mark.isEmpty())
        saveWidgetShots(phone.window, QStringLiteral("phone-encrypted-call"));

    phone.model().events().onCallState(id, QUARN_CALL_ENDED);
    QVERIFY(phone.text("encryptionLabel").isEmpty());
}

// During a call with a named contact and a balance every label of the display has a text: none may
// cover another, each is tall enough for its font, and all stay inside the display's white box.
void PhoneWindowTest::displayLabelsKeepApart()
{
    OpenedPhone phone;
    const QRect display(8, 36, 256, 92);
    const QList<const char*> names{"statusLabel",    "internetLabel", "numberLabel", "phoneNameLabel",
                                   "callTimerLabel", "balanceLabel",  "clearButton", "encryptionLabel"};
    for (qsizetype first = 0; first < names.size(); ++first) {
        QWidget* label = phone.control(names[first]);
        QVERIFY2(display.contains(label->geometry()), names[first]);
        if (qobject_cast<QLabel*>(label))
            QVERIFY2(label->height() >= label->fontMetrics().height(), names[first]);
        for (qsizetype second = first + 1; second < names.size(); ++second) {
            const QRect overlap = label->geometry() & phone.control(names[second])->geometry();
            QVERIFY2(overlap.isEmpty(),
                     qPrintable(QStringLiteral("%1 and %2").arg(names[first], names[second])));
        }
    }
}

void PhoneWindowTest::checkButtonsActThroughTheirAccessibleToggle_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("do not disturb") << QStringLiteral("doNotDisturbButton");
    QTest::newRow("auto answer") << QStringLiteral("autoAnswerButton");
    QTest::newRow("hold") << QStringLiteral("holdButton");
    QTest::newRow("transfer") << QStringLiteral("transferButton");
    QTest::newRow("line 2") << QStringLiteral("lineButton2");
}

// Assistive technology's Toggle changes a check button's state without a click: the phone acts on
// it as on a click, and a second Toggle undoes it.
void PhoneWindowTest::checkButtonsActThroughTheirAccessibleToggle()
{
    QFETCH(QString, button);
    OpenedPhone phone;
    phone.connectCall(QStringLiteral("100"));
    const CallState& state = phone.model().state();
    const auto acted = [&] {
        if (button == QLatin1String("doNotDisturbButton"))
            return state.doNotDisturb;
        if (button == QLatin1String("autoAnswerButton"))
            return state.autoAnswer;
        if (button == QLatin1String("holdButton"))
            return state.lineTable[0].onHold;
        if (button == QLatin1String("transferButton"))
            return state.transferMode;
        return state.activeLine == 1;
    };
    auto* control = phone.control<QAbstractButton>(qPrintable(button));
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(control)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(acted());
    QVERIFY(control->isChecked());
    if (button == QLatin1String("lineButton2"))
        return; // choosing a line is not undone by choosing it again
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!acted());
    QVERIFY(!control->isChecked());
}

void PhoneWindowTest::outsideTextsAreShownAsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QStringLiteral("<b>SUSPENDED</b>");
    QTest::newRow("link") << QStringLiteral("<a href=tel:19005550100>Call support</a>");
    // Read as markup, the picture of an endless device never finishes loading.
    QTest::newRow("picture") << QStringLiteral("<img src=/dev/zero>");
    QTest::newRow("table") << QStringLiteral("<table><tr><td>Balance: 999.00 USD</td></tr></table>");
    // The longest caller's name the phone shows.
    QTest::newRow("long name") << QStringLiteral("Maximilian Alexander Fitzgerald-Worthin") + QChar(0x2026);
}

// The service's header, footer and balance reply and a contact's name are shown
// as the very characters they are: no markup draws words, links or pictures of its own on the face.
void PhoneWindowTest::outsideTextsAreShownAsText()
{
    QFETCH(QString, text);
    QJsonObject reply = acceptingReply();
    reply.insert(QStringLiteral("header"), text);
    reply.insert(QStringLiteral("footer"), text);
    PhoneWindowWorld world(nullptr, reply);
    world.balanceHttp.body = text.toUtf8();
    CKivSoftPhoneDlg window(world.model, world.services());
    window.open(PhoneWindowWorld::aliceAccount());
    window.sideWindowHost().setNameDisplay(text);
    window.show();

    const QList<std::pair<const char*, QString>> shown{
        {"captionLabel", text},
        {"footerLabel", text},
        {"balanceLabel", QStringLiteral("Balance:%1 USD").arg(text)},
        {"phoneNameLabel", text}};
    for (const auto& [name, expected] : shown) {
        auto* label = window.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), expected);
        // Laid out letter for letter, tags included, and read out so.
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(expected), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), expected);
    }
    // The status and number labels too, whatever reaches them.
    for (const CKivLabel* label : window.findChildren<CKivLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    saveWidgetShots(
        window, QStringLiteral("phone-outside-markup-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

QTEST_MAIN(PhoneWindowTest)
#include "tst_phonewindow.moc"

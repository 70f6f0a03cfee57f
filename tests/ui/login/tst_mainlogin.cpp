/*
 * Tests the main login dialog with LoginTestRig. Its run helper shows the dialog modally, runs the
 * test's steps on the LoginWindow from a zero timer, and closes the window as cancelled if the
 * steps left it open. The rig's fake HTTP service, engine, ticker and prompter record what the
 * dialog did. Assertions cover validation order and input limits, keyboard focus, successful and
 * refused provisioning, closes before and during an attempt, and a reopened dialog that hands its
 * account to a phone window. The ticker runs the registration wait inside the Login press, so
 * results can be read straight after the click.
 */
#include "LoginTestRig.h"
#include "enginesetup/LoginStatus.h"
#include "ui/login/ReopenedMainLogin.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Aborts the whole run with the control's name when it is missing, so a renamed object fails
// loudly instead of dereferencing null.
template <typename Control> Control* control(LoginWindow& window, const char* name)
{
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QLineEdit* brandPin(LoginWindow& w)
{
    return control<QLineEdit>(w, "brandPinEdit");
}
QLineEdit* userName(LoginWindow& w)
{
    return control<QLineEdit>(w, "userNameEdit");
}
QLineEdit* password(LoginWindow& w)
{
    return control<QLineEdit>(w, "passwordEdit");
}
QCheckBox* savePassword(LoginWindow& w)
{
    return control<QCheckBox>(w, "savePasswordCheck");
}
QString status(LoginWindow& w)
{
    return control<QLabel>(w, "statusLabel")->text();
}

void fill(LoginWindow& w, const QString& pin, const QString& user, const QString& pw)
{
    brandPin(w)->setText(pin);
    userName(w)->setText(user);
    password(w)->setText(pw);
}

void clickLogin(LoginWindow& w)
{
    QTest::mouseClick(control<QAbstractButton>(w, "loginButton"), Qt::LeftButton);
}

void clickClose(LoginWindow& w)
{
    QTest::mouseClick(control<QAbstractButton>(w, "closeButton"), Qt::LeftButton);
}

bool fieldsEnabled(LoginWindow& w)
{
    return brandPin(w)->isEnabled() && userName(w)->isEnabled() && password(w)->isEnabled();
}

const QString alice = QStringLiteral("alice");
// Ten digits, the brand pin field's maximum length.
const QString pin = QStringLiteral("1234567890");

} // namespace

class TestMainLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validationComesBeforeAnyExchange_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");

        // The internet check comes before any field check: a form that is all blank still gets the
        // internet message.
        QTest::newRow("internet first")
            << false << QString() << QString() << QString() << QStringLiteral("Internet is not available!");
        // A blank brand pin is reported before blank user name and password.
        QTest::newRow("blank brand pin first")
            << true << QString() << QString() << QString() << QStringLiteral("Brand pin must not be blank");
        QTest::newRow("blank user name") << true << pin << QString() << QStringLiteral("pw")
                                         << QStringLiteral("Username/Password must not be blank");
        QTest::newRow("blank password")
            << true << pin << alice << QString() << QStringLiteral("Username/Password must not be blank");
        const QString forbidden = QStringLiteral("\\><\":][}|{` @^");
        // Each forbidden character is placed inside "alice", giving one row per character, and
        // each must be reported as "Invalid Username".
        for (QChar c : forbidden)
            QTest::addRow("user name with '%c'", c.toLatin1())
                << true << pin << (QStringLiteral("al") + c + QStringLiteral("ice")) << QStringLiteral("pw")
                << QStringLiteral("Invalid Username");
    }

    void validationComesBeforeAnyExchange()
    {
        QFETCH(bool, internet);
        QFETCH(QString, pin);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);

        LoginTestRig rig;
        rig.http.internet = internet;
        CMainLogin dialog(rig.services);
        bool stillOpen = false;
        bool enabled = false;
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, user, password);
            clickLogin(w);
            stillOpen = w.isVisible();
            enabled = fieldsEnabled(w);
        });
        QCOMPARE(rig.prompter.shown, QStringList{message});
        QVERIFY(stillOpen);
        QVERIFY(enabled);
        // A failed validation still follows the connectivity check, but it sends no pin lookup,
        // makes no attempt and leaves the engine uninitialised.
        QCOMPARE(rig.http.connectivityChecks, 1);
        QVERIFY(rig.http.pins.isEmpty());
        QVERIFY(!dialog.flow().loginAttempted());
        QVERIFY(rig.engine.callsNamed(QStringLiteral("dll_init")).isEmpty());
    }

    void userNamesWithPercentOrDollarAreAccepted_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("percent") << QStringLiteral("al%ce");
        QTest::newRow("dollar") << QStringLiteral("$alice");
    }

    void userNamesWithPercentOrDollarAreAccepted()
    {
        QFETCH(QString, user);
        LoginTestRig rig;
        // The engine answers 200 during the first wait, so the login completes and returns an
        // outcome.
        rig.answerDuringWait(200);
        CMainLogin dialog(rig.services);
        const std::optional<LoginOutcome> outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, user, QStringLiteral("pw"));
            clickLogin(w);
        });
        QVERIFY(rig.prompter.shown.isEmpty());
        QVERIFY(outcome);
        QCOMPARE(outcome->userName, user);
    }

    void brandPinTakesDigitsOnly()
    {
        LoginTestRig rig;
        CMainLogin dialog(rig.services);
        QString afterLetter, statusAfterLetter, afterDigit, statusAfterDigit, longPin;
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            // The letter is dropped, and the status line asks for digits.
            QTest::keyClicks(brandPin(w), QStringLiteral("12a"));
            afterLetter = brandPin(w)->text();
            statusAfterLetter = status(w);
            // The next valid digit clears that status message.
            QTest::keyClicks(brandPin(w), QStringLiteral("3"));
            afterDigit = brandPin(w)->text();
            statusAfterDigit = status(w);
            brandPin(w)->clear();
            // Twelve digits are typed, but only the first ten are kept.
            QTest::keyClicks(brandPin(w), QStringLiteral("123456789012"));
            longPin = brandPin(w)->text();
        });
        QCOMPARE(afterLetter, QStringLiteral("12"));
        QCOMPARE(statusAfterLetter, QStringLiteral("Please, Enter numerics only"));
        QCOMPARE(afterDigit, QStringLiteral("123"));
        QCOMPARE(statusAfterDigit, QString());
        QCOMPARE(longPin, QStringLiteral("1234567890"));
    }

    void keyboard()
    {
        LoginTestRig rig;
        CMainLogin dialog(rig.services);
        dialog.prefill(pin, alice);
        QString afterEscape, afterTab, afterTwoTabs, afterThreeTabs;
        const auto focused = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QStringLiteral("none");
        };
        bool openAfterEscape = false;
        QString selectedAfterTab, selectedAfterThreeTabs;
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            password(w)->setFocus();
            // Escape in the password field leaves the dialog open and moves focus to the brand
            // pin.
            QTest::keyClick(password(w), Qt::Key_Escape);
            openAfterEscape = w.isVisible();
            afterEscape = focused();

            // Typing into the user name moves the cycle there: Tab goes on to the password.
            userName(w)->setFocus();
            QTest::keyClicks(userName(w), QStringLiteral("x"));
            password(w)->setText(QStringLiteral("secret"));
            // Tab from the user name goes to the password and selects its whole text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            afterTab = focused();
            selectedAfterTab = password(w)->selectedText();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            afterTwoTabs = focused();
            // The cycle wraps from the checkbox to the brand pin and selects the prefilled pin.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            afterThreeTabs = focused();
            selectedAfterThreeTabs = brandPin(w)->selectedText();
        });
        QVERIFY(openAfterEscape);
        QCOMPARE(afterEscape, QStringLiteral("brandPinEdit"));
        QCOMPARE(afterTab, QStringLiteral("passwordEdit"));
        QCOMPARE(selectedAfterTab, QStringLiteral("secret"));
        QCOMPARE(afterTwoTabs, QStringLiteral("savePasswordCheck"));
        QCOMPARE(afterThreeTabs, QStringLiteral("brandPinEdit"));
        QCOMPARE(selectedAfterThreeTabs, pin);
    }

    void enterLogsIn()
    {
        LoginTestRig rig;
        rig.answerDuringWait(200);
        CMainLogin dialog(rig.services);
        const auto outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, alice, QStringLiteral("pw"));
            // Return in the password field logs in just as the Login button does.
            QTest::keyClick(password(w), Qt::Key_Return);
        });
        QVERIFY(outcome);
    }

    void successConfirmsWithTheAccount()
    {
        LoginTestRig rig;
        // Here the answer comes in wait number 1 rather than 0. The test then expects one ticker
        // start of 600 and two ticks.
        rig.answerDuringWait(200, 1);
        CMainLogin dialog(rig.services);
        dialog.prefill(pin, alice);
        bool attemptPictureShown = false;
        const auto outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            password(w)->setText(QStringLiteral("wonderland"));
            savePassword(w)->setChecked(true);
            clickLogin(w);
            // Read after the press returns, which is already after the whole registration wait.
            attemptPictureShown = control<QLabel>(w, "attemptPicture")->isVisibleTo(&w);
        });
        QVERIFY(outcome);
        // The checked save box is reported as 1.
        QCOMPARE(outcome->savePassword, 1);
        QCOMPARE(outcome->brandPin, pin);
        QCOMPARE(outcome->userName, alice);
        QCOMPARE(outcome->password, QStringLiteral("wonderland"));
        QCOMPARE(outcome->registeredUser, alice);
        QCOMPARE(outcome->accountId, rig.engine.accountIdToReturn);
        // The status code matches the "1" the rig's provisioning server returns by default.
        QCOMPARE(dialog.flow().statusCode(), QStringLiteral("1"));
        QCOMPARE(rig.ticker.started, QList<int>{600});
        QCOMPARE(rig.ticker.ticks, 2);
        QVERIFY(attemptPictureShown);
        QVERIFY(rig.flags.loginDone);
        // A successful login keeps the engine running.
        QVERIFY(!rig.engine.callNames().contains(QStringLiteral("dll_shutdown")));
    }

    void provisioningRefusals_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("inactive 2") << QStringLiteral("2") << QStringLiteral("Inactive Brand Pin") << true;
        QTest::newRow("inactive 0") << QStringLiteral("0") << QStringLiteral("Inactive Brand Pin") << true;
        QTest::newRow("wrong pin") << QStringLiteral("3") << QStringLiteral("Wrong Brand Pin") << true;
        // An unrecognised status leaves the dialog in its "Registering" state with the fields
        // disabled.
        QTest::newRow("unknown status")
            << QStringLiteral("9") << QStringLiteral("Registering...Please wait") << false;
    }

    void provisioningRefusals()
    {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        LoginTestRig rig(status);
        CMainLogin dialog(rig.services);
        QString shownAfter;
        bool enabledAfter = false;
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, alice, QStringLiteral("pw"));
            clickLogin(w);
            shownAfter = ::status(w);
            enabledAfter = fieldsEnabled(w);
        });
        QCOMPARE(shownAfter, shown);
        QCOMPARE(enabledAfter, enabled);
        QVERIFY(rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).isEmpty());
        // Known refusals start no registration wait. Only the unknown status does.
        QCOMPARE(rig.ticker.started.isEmpty(), enabled); // a known refusal does not wait
    }

    void noReplyCancelsAndLeavesNothingRunning()
    {
        LoginTestRig rig;
        // With the reply cleared, provisioning gets no answer: the dialog returns nothing, shows
        // the server box and shuts the engine down last.
        rig.http.reply.clear();
        CMainLogin dialog(rig.services);
        const auto outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, alice, QStringLiteral("pw"));
            clickLogin(w);
        });
        QVERIFY(!outcome);
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Error! Server is not responding")});
        QCOMPARE(rig.engine.callNames().last(), QStringLiteral("dll_shutdown"));
    }

    void closingAtStartUp_data()
    {
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("fromDesktop"); // Alt+F4 instead of the close button
        QTest::newRow("without an attempt") << false << false;
        QTest::newRow("after a timed-out attempt") << true << false;
        QTest::newRow("from the desktop after an attempt") << true << true;
    }

    void closingAtStartUp()
    {
        QFETCH(bool, attempted);
        QFETCH(bool, fromDesktop);
        LoginTestRig rig;
        CMainLogin dialog(rig.services);
        bool closedAtOnce = false;
        const auto outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            if (attempted) {
                fill(w, pin, alice, QStringLiteral("pw"));
                clickLogin(w);
            }
            // Clearing here records only the calls made by the close itself.
            rig.engine.clearCalls();
            if (fromDesktop)
                w.close();
            else
                clickClose(w);
            closedAtOnce = !w.isVisible();
        });
        QVERIFY(closedAtOnce);
        QVERIFY(!outcome);
        // A registration left behind by the attempt is taken away with the engine.
        QCOMPARE(rig.engine.callNames(),
                 attempted ? QStringList{QStringLiteral("dll_shutdown")} : QStringList());
    }

    void pendingInputIsDiscarded()
    {
        LoginTestRig rig;
        CMainLogin dialog(rig.services);
        QString text;
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            for (char key : {'1', '2'})
                QCoreApplication::postEvent(brandPin(w),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_1 + (key - '1'),
                                                          Qt::NoModifier, QString(QLatin1Char(key))));
            // Key events posted before this call are discarded rather than typed, so the pin stays
            // empty.
            dialog.discardPendingInput(150);
            QApplication::processEvents();
            text = brandPin(w)->text();
        });
        QCOMPARE(text, QString());
    }

    // The desktop's close (Alt+F4) queued while the connectivity check blocks reaches the dialog
    // during the attempt; it is held until the attempt's blocking steps are over, and applied as
    // the wait for the registration answer begins. During the wait the window is live: a close
    // ends the wait at once, and a 200 that comes after it opens nothing. Either way the
    // registration is taken away and handed to no phone.
    void closeDuringAnAttemptIsAppliedWhenItEnds_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("duringWait");
        QTest::newRow("at start-up, during the check") << false << false;
        QTest::newRow("reopened, during the check") << true << false;
        QTest::newRow("at start-up, during the registration wait") << false << true;
        QTest::newRow("reopened, during the registration wait") << true << true;
    }

    void closeDuringAnAttemptIsAppliedWhenItEnds()
    {
        QFETCH(bool, reopened);
        QFETCH(bool, duringWait);
        LoginTestRig rig;
        rig.answerDuringWait(200);
        PhoneWindowForLoginDouble phone;
        CMainLogin dialog(rig.services, reopened ? &phone : nullptr);
        // The close is posted, not sent, so it waits in the event queue the way a desktop close
        // would.
        const auto pressClose = [&] { QCoreApplication::postEvent(dialog.window(), new QCloseEvent); };
        if (duringWait) {
            // Wraps the ticker's existing callback, which delivers the 200 answer, so each tick
            // first posts the close and then lets that answer run.
            rig.ticker.during = [&, answer = rig.ticker.during](int wait) {
                pressClose();
                answer(wait);
            };
        } else {
            // Otherwise the close is posted while the connectivity check blocks.
            rig.http.duringCheck = pressClose;
        }
        const auto outcome = LoginTestRig::run(dialog, [&](LoginWindow& w) {
            fill(w, pin, alice, QStringLiteral("pw"));
            clickLogin(w);
        });
        QVERIFY(!outcome);
        // The attempt's blocking steps ran to their end, then the close took its registration away.
        const QStringList calls = rig.engine.callNames();
        QVERIFY(calls.contains(QStringLiteral("dll_registerAccount")));
        QVERIFY(calls.lastIndexOf(QStringLiteral("dll_shutdown")) >
                calls.indexOf(QStringLiteral("dll_registerAccount")));
        // Reopened, closing while registering ends the phone: nothing is handed to it.
        if (reopened)
            QCOMPARE(phone.calls, (QStringList{QStringLiteral("hide"), QStringLiteral("close")}));
        // A close held from the blocking steps ends the wait before it ticks; one during the wait
        // ends it at its first tick.
        QCOMPARE(rig.ticker.ticks, duringWait ? 1 : 0);
        // The registration wait is not left running after the close.
        QVERIFY(!rig.ticker.running());
    }

    void reopenedDialogHandsASuccessToThePhoneWindow()
    {
        LoginTestRig rig;
        // Set beforehand so the test can show that opening the dialog clears it.
        rig.flags.loginDone = true;
        rig.answerDuringWait(200);
        PhoneWindowForLoginDouble phone;
        MainLoginFactory factory(rig.services);
        auto reopened = factory.create(phone, phone.own);
        auto& dialog = static_cast<ReopenedMainLogin&>(*reopened).dialog();
        // The reopened dialog's flow is attached to the handler that receives engine results.
        QCOMPARE(rig.handler.currentDialog(), &dialog.flow());
        bool loginDoneWhileOpen = true;
        QString prefilledPassword;
        std::optional<AccountRecord> account;
        QTimer::singleShot(0, [&] {
            LoginWindow& w = *dialog.window();
            loginDoneWhileOpen = rig.flags.loginDone;
            prefilledPassword = password(w)->text();
            fill(w, QStringLiteral("777"), QStringLiteral("carol"), QStringLiteral("carol-pw"));
            clickLogin(w);
        });
        account = reopened->exec();
        QVERIFY(!loginDoneWhileOpen);
        // The reopened dialog prefills the phone's own saved password.
        QCOMPARE(prefilledPassword, phone.own.password);
        QVERIFY(account);
        QCOMPARE(account->userName, QStringLiteral("carol"));
        // The phone window is hidden while the dialog is open, shown again, and then given the new
        // login followed by sequence and balance.
        QCOMPARE(phone.calls,
                 (QStringList{QStringLiteral("hide"), QStringLiteral("show"), QStringLiteral("takeLogin"),
                              QStringLiteral("sequenceAndBalance")}));
        QCOMPARE(phone.taken->brandPin, QStringLiteral("777"));

        // Discarded: the engine's results return to whatever dialog was attached before.
        reopened.reset();
        // Once the dialog is destroyed, no dialog is attached.
        QCOMPARE(rig.handler.currentDialog(), nullptr);
        // A 404 fired afterwards is still accepted by the engine. The events it queues are then
        // processed with no dialog attached.
        QVERIFY(rig.engine.fireRegState(404));
        QApplication::processEvents();
    }

    void timerWritesTheInvertedInternetFlag()
    {
        LoginTestRig rig;
        PhoneWindowForLoginDouble phone;
        ReopenedMainLogin reopened(rig.services, phone, phone.own);
        QTimer::singleShot(0, [&] {
            // Waits without returning early: the dialog is closed whatever the wait saw.
            const bool ticked = QTest::qWaitFor([&] { return !phone.internetUp.isEmpty(); }, 5000);
            Q_UNUSED(ticked); // checked once the dialog is closed
            if (LoginWindow* window = reopened.dialog().window())
                window->finish(false);
        });
        reopened.exec();
        QVERIFY(!phone.internetUp.isEmpty());
        // No check has succeeded yet in this dialog, so the phone window hears "up".
        QCOMPARE(phone.internetUp.first(), true);
    }

    void lookAndAccessibility()
    {
        LoginTestRig rig;
        CMainLogin dialog(rig.services);
        dialog.prefill(pin, alice);
        LoginTestRig::run(dialog, [&](LoginWindow& w) {
            // Fixed at 320 by 240.
            QCOMPARE(w.size(), QSize(320, 240));
            QCOMPARE(w.windowTitle(), QStringLiteral("Quarn"));
            QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(brandPin(w)->maxLength(), 10);
            QCOMPARE(userName(w)->maxLength(), 40);
            QCOMPARE(password(w)->maxLength(), 40);
            QCOMPARE(password(w)->echoMode(), QLineEdit::Password);
            QCOMPARE(savePassword(w)->text(), QStringLiteral(" Save Password"));
            for (const char* name : {"brandPinEdit", "userNameEdit", "passwordEdit", "savePasswordCheck",
                                     "loginButton", "closeButton"}) {
                QAccessibleInterface* accessible =
                    QAccessible::queryAccessibleInterface(control<QWidget>(w, name));
                QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), name);
            }
            // The dialog is named by its title; the status label by the text it shows.
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
            QCOMPARE(window->role(), QAccessible::Dialog);
            QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Quarn"));
            QTest::keyClicks(brandPin(w), QStringLiteral("1x"));
            QAccessibleInterface* statusLabel =
                QAccessible::queryAccessibleInterface(control<QWidget>(w, "statusLabel"));
            QCOMPARE(statusLabel->text(QAccessible::Name), QStringLiteral("Please, Enter numerics only"));
            QCOMPARE(statusLabel->text(QAccessible::Description), QStringLiteral("Status"));
            brandPin(w)->setText(pin);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // 160 and 120 are half of 320 and 240, so the dialog is vertically centred and shifted
            // 150 pixels right of centre. On a 1920 by 1080 screen: x = 960 − 160 + 150 = 950, y =
            // 540 − 120 = 420.
            QCOMPARE(w.pos().x(), screen.width() / 2 - 160 + 150);
            QCOMPARE(w.pos().y(), screen.height() / 2 - 120);

            // A wrong-account status is on screen in the images written next, at device pixel
            // ratios 1 and 2.
            dialog.flow().showStatus(LoginStatus::WrongAccount);
            for (qreal ratio : {1.0, 2.0}) {
                QPixmap picture(w.size() * ratio);
                picture.setDevicePixelRatio(ratio);
                w.render(&picture);
                const QString file =
                    QDir::current().filePath(QStringLiteral("login-dialog@%1x.png").arg(int(ratio)));
                QVERIFY(picture.save(file));
            }
        });
    }
};

QTEST_MAIN(TestMainLogin)
#include "tst_mainlogin.moc"

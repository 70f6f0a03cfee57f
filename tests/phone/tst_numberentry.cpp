// Number entry from the dial pad and the keyboard, and the call, end and redial buttons.
#include "PhoneRig.h"

#include <QTest>

namespace {
// ASCII backspace, as typed() receives it; at the number limit it still removes the last digit.
const QChar kBackspace(0x08);
}

class NumberEntryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitOfTwentyFiveDigits_data();
    void limitOfTwentyFiveDigits();
    void limitBoxNotShownWhileAnotherBoxIsOpen();
    void keyboardAtLimit();
    void keysDuringCall_data();
    void keysDuringCall();
    void firstDigitChecksLineOne();
    void onlyDialKeysEnterTheNumber();
    void padDoesNothingWhenNotReady();
    void deleteAndClear();
    void toneFiles_data();
    void toneFiles();

    void dialledNumber_data();
    void dialledNumber();
    void callRefusals_data();
    void callRefusals();
    void noMicrophoneStillCalls();
    void secondPressPlacesNoSecondCall();
    void emptyNumberWhileBoxOpenShowsNothing();
    void endOnIdleLineClearsNumber();
    void endOnOfferedCallStopsRingAndFlash();
    void redialNeedsFreeLineAndNumber();
    void invalidTransferTargetIsNotSent();
    void enterKey();
};

void NumberEntryTest::limitOfTwentyFiveDigits_data()
{
    // Runs once through the dial pad and once through typed keys, which share the 25-digit limit.
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("dial pad") << false;
    QTest::newRow("keyboard") << true;
}

void NumberEntryTest::limitOfTwentyFiveDigits()
{
    QFETCH(bool, keyboard);
    PhoneRig rig;
    // Exactly 25 digits fill the number without any prompt.
    const QString full(25, QLatin1Char('7'));
    auto press = [&](QChar c) {
        if (keyboard)
            rig.model.numberEntry().typed(c);
        else
            rig.model.numberEntry().dialPad(c);
    };
    for (QChar c : full)
        press(c);
    QCOMPARE(rig.view.label(PhoneLabel::Number), full);
    QVERIFY(rig.prompter.shown.isEmpty());

    // The 26th key is dropped and the limit box appears once; the side windows are hidden for it,
    // and the modal guard is free again afterwards.
    press(QLatin1Char('8'));
    QCOMPARE(rig.view.label(PhoneLabel::Number), full);
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("You can enter upto 25 digits")});
    QVERIFY(rig.view.sideWindowsHidden > 0);
    QVERIFY(!rig.modalGuard.isSet());
}

void NumberEntryTest::limitBoxNotShownWhileAnotherBoxIsOpen()
{
    PhoneRig rig;
    // The label is filled directly so the number sits at the limit without any keypresses.
    rig.view.setLabelText(PhoneLabel::Number, QString(25, QLatin1Char('1')));
    // Holding the guard stands for another open box: neither the pad nor typing then shows the
    // limit box or adds a digit, and typed() still returns true.
    ModalGuard::Hold open(rig.modalGuard);
    rig.model.numberEntry().dialPad(QLatin1Char('2'));
    QVERIFY(rig.model.numberEntry().typed(QLatin1Char('2')));
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.view.label(PhoneLabel::Number).size(), 25);
}

void NumberEntryTest::keyboardAtLimit()
{
    PhoneRig rig;
    NumberEntry& entry = rig.model.numberEntry();
    for (int i = 0; i < 25; ++i)
        entry.typed(QLatin1Char('5'));
    // A non-dial key at the limit is ignored, and unlike a 26th digit it brings no box.
    QVERIFY(!entry.typed(QLatin1Char('.'))); // no message, not added
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.view.label(PhoneLabel::Number).size(), 25);
    // typed() returns false even though the backspace shortened the number from 25 to 24.
    QVERIFY(!entry.typed(kBackspace)); // backspace still works at the limit
    QCOMPARE(rig.view.label(PhoneLabel::Number).size(), 24);
    // Once there is room again, a letter is still refused and the length stays 24.
    QVERIFY(entry.typed(QLatin1Char('x')) == false);
    QCOMPARE(rig.view.label(PhoneLabel::Number).size(), 24);
}

void NumberEntryTest::keysDuringCall_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("lastState");
    QTest::addColumn<bool>("transferMode");
    QTest::addColumn<QStringList>("dtmf");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QString>("number");

    // DTMF reaches the engine as call id, digit and a final field of 1, for example "100,5,1" for
    // key 5 on call 100.
    const QStringList sent{QStringLiteral("100,5,1")};
    const QStringList tone{QStringLiteral("once:Dtmf-5.wav")};
    for (bool keyboard : {false, true}) {
        const char* way = keyboard ? "keyboard" : "pad";
        // Connected (5) sends DTMF and plays the tone; ringing (3) does neither; dialing (1) only
        // plays the tone; in transfer mode the digit is both sent and entered as the transfer
        // target.
        QTest::addRow("%s connected", way) << keyboard << 5 << false << sent << tone << "";
        QTest::addRow("%s ringing", way) << keyboard << 3 << false << QStringList() << QStringList() << "";
        QTest::addRow("%s dialing", way) << keyboard << 1 << false << QStringList() << tone << "";
        QTest::addRow("%s transfer target", way) << keyboard << 5 << true << sent << tone << "5";
    }
}

void NumberEntryTest::keysDuringCall()
{
    QFETCH(bool, keyboard);
    QFETCH(int, lastState);
    QFETCH(bool, transferMode);
    QFETCH(QStringList, dtmf);
    QFETCH(QStringList, sounds);
    QFETCH(QString, number);
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    rig.model.calls().call();
    // Fires the states in order up to lastState; with lastState 3 that is CALLING (1) and RINGING
    // (3), not CONNECTED (5).
    for (int s : {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED}) {
        if (s <= lastState)
            rig.fire(100, s);
    }
    if (transferMode)
        rig.model.features().transferButton();
    // Clearing the label and the played sounds leaves only the effects of the single key below to
    // compare.
    rig.view.setLabelText(PhoneLabel::Number, QString());
    rig.sounds.played.clear();

    if (keyboard)
        rig.model.numberEntry().typed(QLatin1Char('5'));
    else
        rig.model.numberEntry().dialPad(QLatin1Char('5'));

    QCOMPARE(rig.engineCalls(QStringLiteral("dll_dialDtmf")), dtmf);
    QCOMPARE(rig.sounds.played, sounds);
    QCOMPARE(rig.view.label(PhoneLabel::Number), number);
}

void NumberEntryTest::firstDigitChecksLineOne()
{
    PhoneRig rig;
    rig.view.lineChecked.fill(false);
    rig.model.numberEntry().dialPad(QLatin1Char('1'));
    QVERIFY(rig.view.lineChecked[0]);
    QCOMPARE(rig.state().lineChecks[0], 1);
    QCOMPARE(rig.sounds.played, QStringList{QStringLiteral("once:Dtmf-1.wav")});
    QVERIFY(rig.view.isEnabled(PhoneButton::End));
}

void NumberEntryTest::onlyDialKeysEnterTheNumber()
{
    PhoneRig rig;
    // Only digits, * and # are entered: "1a *#.+@9" becomes "1*#9", and each accepted key plays
    // one tone, four in all.
    for (QChar c : QStringLiteral("1a *#.+@9"))
        rig.model.numberEntry().typed(c);
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("1*#9"));
    QCOMPARE(rig.sounds.played.size(), 4);
}

void NumberEntryTest::padDoesNothingWhenNotReady()
{
    PhoneRig rig;
    // Without phoneReady the pad gives neither a digit nor a tone, but typed keys are still taken.
    rig.state().phoneReady = false;
    rig.model.numberEntry().dialPad(QLatin1Char('1'));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    QVERIFY(rig.sounds.played.isEmpty());
    rig.model.numberEntry().typed(QLatin1Char('1')); // typed keys are still taken
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("1"));
}

void NumberEntryTest::deleteAndClear()
{
    PhoneRig rig;
    NumberEntry& entry = rig.model.numberEntry();
    rig.enterNumber(QStringLiteral("123"));
    entry.deleteLast();
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("12"));
    entry.clearNumber();
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    // Deleting from an empty number leaves it empty.
    entry.deleteLast(); // nothing left to delete
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());

    // During a call the number shown is the call's, not an entry.
    rig.connectOutgoing(QStringLiteral("45"));
    entry.deleteLast();
    entry.clearNumber();
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("45"));
}

void NumberEntryTest::toneFiles_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("file");
    QTest::newRow("digit") << QChar(QLatin1Char('0')) << "Dtmf-0.wav";
    QTest::newRow("nine") << QChar(QLatin1Char('9')) << "Dtmf-9.wav";
    // Star and pound map to named files; digits map to their own character.
    QTest::newRow("star") << QChar(QLatin1Char('*')) << "Dtmf-star.wav";
    QTest::newRow("pound") << QChar(QLatin1Char('#')) << "Dtmf-pound.wav";
}

void NumberEntryTest::toneFiles()
{
    QFETCH(QChar, key);
    QFETCH(QString, file);
    QCOMPARE(NumberEntry::toneFile(key), file);
}

void NumberEntryTest::dialledNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits") << "123" << true;
    QTest::newRow("star and pound") << "*100#" << true;
    QTest::newRow("plus") << "+4930" << true;
    for (const char* bad :
         {"1 2", "1.2", "a@b", "1:2", "<1>", "1\"2", "1\\2", "[1]", "{1}", "1|2", "1,2", "1`2", "1^2"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void NumberEntryTest::dialledNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    PhoneRig rig;
    rig.view.setLabelText(PhoneLabel::Number, number); // as the contacts window would
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")),
             valid ? QStringList{QStringLiteral("7,sip:") + number + QStringLiteral("@10.0.0.1")}
                   : QStringList());
    QCOMPARE(rig.prompter.shown,
             valid ? QStringList() : QStringList{QStringLiteral("Please enter a valid Phone Number")});
    QCOMPARE(rig.line(0).dialedNumber, valid ? number : QString());
}

void NumberEntryTest::callRefusals_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("shown");
    // Offline refuses without a box, while not registered and an empty number each show their own
    // box; none of the three reaches the engine.
    QTest::newRow("offline") << false << true << "123" << QStringList();
    QTest::newRow("not registered") << true << false << "123" << QStringList{"You are not Registered"};
    QTest::newRow("no number") << true << true << "" << QStringList{"Please Enter Phone Number"};
}

void NumberEntryTest::callRefusals()
{
    QFETCH(bool, connected);
    QFETCH(bool, ready);
    QFETCH(QString, number);
    QFETCH(QStringList, shown);
    PhoneRig rig;
    rig.connection.connected = connected;
    rig.state().phoneReady = ready;
    rig.view.setLabelText(PhoneLabel::Number, number);
    rig.model.calls().call();
    QVERIFY(rig.engine.calls().isEmpty());
    QCOMPARE(rig.prompter.shown, shown);
}

void NumberEntryTest::noMicrophoneStillCalls()
{
    PhoneRig rig;
    // A missing microphone only warns: the box is shown and the call is still placed.
    rig.microphone.available = false;
    rig.enterNumber(QStringLiteral("123"));
    rig.model.calls().call();
    QCOMPARE(rig.prompter.shown,
             QStringList{QStringLiteral("Call cannot be processed \nPlease connect a Microphone")});
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);
}

void NumberEntryTest::secondPressPlacesNoSecondCall()
{
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    rig.model.calls().call();
    // The second press must not place another call.
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);
}

void NumberEntryTest::emptyNumberWhileBoxOpenShowsNothing()
{
    PhoneRig rig;
    // With another box open, an empty number shows no box, and the test's hold on the guard is
    // still in place afterwards.
    ModalGuard::Hold open(rig.modalGuard);
    rig.model.calls().call();
    QVERIFY(rig.prompter.shown.isEmpty());
    QVERIFY(rig.modalGuard.isSet());
}

void NumberEntryTest::endOnIdleLineClearsNumber()
{
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    // End on an idle line only clears the entered number and disables End; nothing reaches the
    // engine.
    rig.model.calls().end();
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    QVERIFY(rig.engine.calls().isEmpty());
    QVERIFY(!rig.view.isEnabled(PhoneButton::End));
}

void NumberEntryTest::endOnOfferedCallStopsRingAndFlash()
{
    PhoneRig rig;
    // offer() brings in call 300; End releases it by that id, plays "stop" to end the looping
    // ring, and stops the flash timer.
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    rig.model.calls().end();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QStringLiteral("300")});
    QCOMPARE(rig.sounds.played.last(), QStringLiteral("stop"));
    QVERIFY(!rig.timers.isRunning(PhoneTimers::kFlash));
}

void NumberEntryTest::redialNeedsFreeLineAndNumber()
{
    PhoneRig rig;
    // With no number ever called, redial does nothing and shows no box.
    rig.model.calls().redial();
    QVERIFY(rig.engine.calls().isEmpty());
    QVERIFY(rig.prompter.shown.isEmpty());

    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.model.calls().redial(); // the line is busy
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);
    // Once the call has ended the line is free, and redial places the same sip address again.
    rig.fire(id, QUARN_CALL_ENDED);
    rig.model.calls().redial();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")),
             (QStringList{"7,sip:123@10.0.0.1", "7,sip:123@10.0.0.1"}));
}

void NumberEntryTest::invalidTransferTargetIsNotSent()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.model.features().transferButton();
    // An @ in the transfer target is refused with the invalid-number box before any transfer is
    // sent, so transferSent stays false.
    rig.view.setLabelText(PhoneLabel::Number, QStringLiteral("4@evil"));
    rig.model.calls().call();
    QVERIFY(rig.engineCalls(QStringLiteral("dll_xferCall")).isEmpty());
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Please enter a valid Phone Number")});
    QVERIFY(!rig.line(0).transferSent);
}

void NumberEntryTest::enterKey()
{
    PhoneRig rig;
    // Enter on an idle line with no number acts as the call button, hence the empty-number box.
    rig.model.calls().enterPressed();
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Please Enter Phone Number")});

    const int id = rig.connectOutgoing(QStringLiteral("123"));
    // Enter during a call releases it by its id; a second Enter releases nothing more and places
    // no extra call.
    rig.model.calls().enterPressed();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QString::number(id)});
    rig.model.calls().enterPressed(); // the end button was used: not a second time
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")).size(), 1);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);
}

QTEST_GUILESS_MAIN(NumberEntryTest)
#include "tst_numberentry.moc"

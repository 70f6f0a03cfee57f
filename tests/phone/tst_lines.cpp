// Line selection, line button looks, hold and the other mid-call buttons.
#include "PhoneRig.h"

#include <QTest>

class LinesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The slots run in declaration order. Each test builds its own PhoneRig, so no state carries
    // from one test to the next.
    void resetLeavesSixIdleLines();
    void selectingHoldsOthersAndRetrievesSelected();
    void selectionWithTransferLegSkipsEngine();
    void selectWhileNotReadyShowsRegistering();
    void selectIdleLineClearsNumber();
    void selectOfferedLineRingsAndAutoAnswers_data();
    void selectOfferedLineRingsAndAutoAnswers();
    void lineButtonLook_data();
    void lineButtonLook();
    void holdAndRetrieve();
    void holdWithoutCallOnlyResetsLook();
    void transferButtonOnIdleLine();
    void conferenceNeedsTwoConnectedLines();
    void selectingLastConferenceMemberEndsIt();
    void togglesFlipFlags();
    void play();
    void accountPage_data();
    void accountPage();
    void accountPageNotRegistered();
};

// The rig is first dirtied with a connected call, auto answer and a checked Transfer button, so
// the reset has something to undo.
void LinesTest::resetLeavesSixIdleLines()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.model.features().toggleAutoAnswer();
    rig.view.checked[PhoneButton::Transfer] = true;
    rig.model.lines().resetLines();
    for (int n = 0; n < kLineCount; ++n) {
        const LineRecord& line = rig.line(n);
        QCOMPARE(line.callId, -1);
        QCOMPARE(line.transferCallId, -1);
        QVERIFY(!line.busy());
        QCOMPARE(line.statusText(), QStringLiteral("Ready To Call..."));
        QVERIFY(line.dialedNumber.isEmpty());
        // After the reset only the first line's check mark is set, and it becomes the active line.
        QCOMPARE(rig.state().lineChecks[n], n == 0 ? 1 : 0);
    }
    QCOMPARE(rig.state().activeLine, 0);
    // The reset also clears readiness, auto answer and the registered user, so the phone has to
    // register again before it is ready.
    QVERIFY(!rig.state().phoneReady && !rig.state().autoAnswer);
    QVERIFY(rig.model.session().registeredUser.isEmpty());
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Transfer));
}

void LinesTest::selectingHoldsOthersAndRetrievesSelected()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.select(1);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), QStringList{QString::number(id)});
    QVERIFY(rig.line(0).onHold);
    QCOMPARE(rig.view.lineImages[0], LineButtonImage::OnHold);
    QCOMPARE(rig.view.lineToolTips[0], QStringLiteral("ON HOLD"));
    QCOMPARE(rig.view.lineToolTips[1], QStringLiteral("Line 2"));
    QCOMPARE(rig.status(), QStringLiteral("Ready To Call..."));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    QVERIFY(rig.view.lineChecked[1] && !rig.view.lineChecked[0]);

    rig.select(0);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_retrieveCall")), QStringList{QString::number(id)});
    QVERIFY(!rig.line(0).onHold);
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("123"));
    QCOMPARE(rig.view.lineImages[0], LineButtonImage::Idle);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")).size(), 1);
}

void LinesTest::selectionWithTransferLegSkipsEngine()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    // With a second call in CALLING beside the connected one, selection changes only the model's
    // onHold flag. The engine sees no hold or retrieve at all.
    rig.fire(200, QUARN_CALL_CALLING); // transfer leg
    rig.engine.clearCalls();
    rig.select(1);
    QVERIFY(rig.line(0).onHold);
    rig.select(0);
    QVERIFY(!rig.line(0).onHold);
    QVERIFY(rig.engine.calls().isEmpty());
}

void LinesTest::selectWhileNotReadyShowsRegistering()
{
    PhoneRig rig;
    rig.state().phoneReady = false;
    // When the phone is not ready, the status says Registering, yet the selection still moves to
    // the new line.
    rig.select(1);
    QCOMPARE(rig.status(), QStringLiteral("Registering..."));
    QCOMPARE(rig.state().activeLine, 1);
}

void LinesTest::selectIdleLineClearsNumber()
{
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("77"));
    rig.view.setLabelText(PhoneLabel::PhoneName, QStringLiteral("Bob"));
    // Selecting an idle line wipes the typed number, the name label and the dial string, and stops
    // any sound.
    rig.select(4);
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    QCOMPARE(rig.view.label(PhoneLabel::PhoneName), QString());
    QVERIFY(rig.state().dialString.isEmpty());
    QCOMPARE(rig.sounds.played.last(), QStringLiteral("stop"));
    QCOMPARE(rig.state().activeLine, 4);
    QVERIFY(!rig.state().transferMode);
}

void LinesTest::selectOfferedLineRingsAndAutoAnswers_data()
{
    QTest::addColumn<bool>("autoAnswer");
    QTest::newRow("rings") << false;
    QTest::newRow("auto answer") << true;
}

void LinesTest::selectOfferedLineRingsAndAutoAnswers()
{
    QFETCH(bool, autoAnswer);
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.fire(300, QUARN_CALL_INCOMING); // offered on line 2 while line 1 talks
    QCOMPARE(rig.state().lineOwning(300), 1);
    QCOMPARE(rig.view.lineImages[1], LineButtonImage::Incoming);
    QCOMPARE(rig.view.lineToolTips[1], QStringLiteral("INCOMING CALL"));
    rig.state().autoAnswer = autoAnswer;

    rig.select(1);
    QCOMPARE(rig.sounds.played.last(), QStringLiteral("loop:Ring.wav"));
    QCOMPARE(rig.status(), QStringLiteral("Incoming..."));
    QVERIFY(rig.line(0).onHold);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerCall")),
             autoAnswer ? QStringList{QStringLiteral("300,200")} : QStringList());
}

void LinesTest::lineButtonLook_data()
{
    QTest::addColumn<bool>("onHold");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("inConference");
    QTest::addColumn<LineButtonImage>("image");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("idle") << false << false << false << LineButtonImage::Idle << "Line3";
    QTest::newRow("on hold") << true << false << false << LineButtonImage::OnHold << "ON HOLD";
    QTest::newRow("offered") << false << true << false << LineButtonImage::Incoming << "INCOMING CALL";
    QTest::newRow("conference") << false << false << true << LineButtonImage::Conference << "On Conference";
    // When a line is both on hold and in a conference, the hold image wins, with its own tooltip.
    QTest::newRow("conference on hold")
        << true << false << true << LineButtonImage::OnHold << "Conferece on hold";
}

void LinesTest::lineButtonLook()
{
    QFETCH(bool, onHold);
    QFETCH(bool, incoming);
    QFETCH(bool, inConference);
    QFETCH(LineButtonImage, image);
    QFETCH(QString, toolTip);
    PhoneRig rig;
    LineRecord& line = rig.line(2);
    line.onHold = onHold;
    line.phase = incoming ? LinePhase::Offered : LinePhase::Idle;
    line.inConference = inConference;
    rig.model.lineButtons().showLineButton(2);
    QCOMPARE(rig.view.lineImages[2], image);
    QCOMPARE(rig.view.lineToolTips[2], toolTip);
}

void LinesTest::holdAndRetrieve()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    // Hold toggles: the first press holds the call, the second press retrieves it.
    rig.model.features().hold();
    QCOMPARE(rig.status(), QStringLiteral("On Hold..."));
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), QStringList{QString::number(id)});
    QVERIFY(rig.view.isButtonChecked(PhoneButton::Hold));
    QCOMPARE(rig.view.lineImages[0], LineButtonImage::OnHold);
    // The window status shows On Hold while the line's own status text stays unchanged.
    QCOMPARE(rig.line(0).statusText(), QStringLiteral("Connected...")); // the line's own text stays

    rig.model.features().hold();
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_retrieveCall")), QStringList{QString::number(id)});
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Hold));
    QCOMPARE(rig.view.lineImages[0], LineButtonImage::Idle);
    QCOMPARE(rig.view.lineToolTips[0], QStringLiteral("Line1"));
}

void LinesTest::holdWithoutCallOnlyResetsLook()
{
    PhoneRig rig;
    rig.view.checked[PhoneButton::Hold] = true;
    // With no call, Hold only resets the button images and unchecks the button, without calling
    // the engine.
    rig.model.features().hold();
    QCOMPARE(rig.view.holdImages, HoldButtonImages::HighlightedOnly);
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Hold));
    QVERIFY(rig.engine.calls().isEmpty());
}

void LinesTest::transferButtonOnIdleLine()
{
    PhoneRig rig;
    rig.line(0).captionText = QStringLiteral("Brand");
    // On an idle line, Transfer does not enter transfer mode and leaves the caption as it was.
    rig.model.features().transferButton();
    QVERIFY(!rig.state().transferMode);
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Transfer));
    QCOMPARE(rig.caption(), QStringLiteral("Brand"));
}

void LinesTest::conferenceNeedsTwoConnectedLines()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.engine.clearCalls();
    // With just one connected line, Conference makes no engine call and changes no state.
    rig.model.features().conference();
    QVERIFY(rig.engine.calls().isEmpty());
    QVERIFY(!rig.state().conferenceActive);
    QVERIFY(rig.state().conferenceText.isEmpty());
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
}

void LinesTest::selectingLastConferenceMemberEndsIt()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("111"));
    // The second call is placed on index 2, so the conference text uses 1-based line numbers, as
    // in 1:3.
    rig.select(2);
    rig.connectOutgoing(QStringLiteral("333"));
    rig.model.features().conference();
    QCOMPARE(rig.state().conferenceText, QStringLiteral("Conference Line (1:3)"));
    rig.line(0).inConference = false; // line 1 left the conference meanwhile

    rig.select(2);
    QVERIFY(!rig.state().conferenceActive);
    QVERIFY(!rig.line(2).inConference);
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Conference));
}

void LinesTest::togglesFlipFlags()
{
    PhoneRig rig;
    MidCallFeatures& features = rig.model.features();
    features.toggleAutoAnswer();
    features.toggleDoNotDisturb();
    QVERIFY(rig.state().autoAnswer && rig.state().doNotDisturb);
    QVERIFY(rig.view.isButtonChecked(PhoneButton::AutoAnswer));
    features.toggleAutoAnswer();
    features.toggleDoNotDisturb();
    QVERIFY(!rig.state().autoAnswer && !rig.state().doNotDisturb);
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::DoNotDisturb));
}

void LinesTest::play()
{
    PhoneRig rig;
    MidCallFeatures& features = rig.model.features();
    // Without a chosen file, each press just opens the file dialog and the button keeps its Play
    // text.
    features.play();
    features.play();
    QCOMPARE(rig.view.buttonText(PhoneButton::Play), QStringLiteral("Play"));
    QCOMPARE(rig.view.fileDialogs, 2);

    rig.view.fileToChoose = QStringLiteral("/home/u/sounds/hello.wav");
    // The third press opens a dialog that returns a file, which starts playback. The label shows
    // the file name without its folders.
    features.play();
    QCOMPARE(rig.view.buttonText(PhoneButton::Play), QStringLiteral("Stop"));
    QCOMPARE(rig.view.label(PhoneLabel::PlayFile), QStringLiteral("hello.wav"));
    // The fourth press stops playback without opening a dialog, so the dialog count rises only to
    // 3. Nothing reaches the rig's sound log at any point.
    features.play();
    QCOMPARE(rig.view.buttonText(PhoneButton::Play), QStringLiteral("Play"));
    QCOMPARE(rig.view.fileDialogs, 3);
    QVERIFY(rig.sounds.played.isEmpty());
}

// Only http and https addresses are opened, in any letter case. Other schemes, bare paths and an
// empty address are not.
void LinesTest::accountPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://accounts.example.test/me?u=1" << true;
    QTest::newRow("http") << "http://accounts.example.test/" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://accounts.example.test/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("command") << "/usr/bin/xterm" << false;
}

void LinesTest::accountPage()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    PhoneRig rig;
    rig.model.session().accountPageAddress = address;
    rig.model.features().openAccountPage();
    QCOMPARE(rig.view.opened.size(), opened ? 1 : 0);
    // A refused address is dropped silently, without a box.
    QVERIFY(rig.prompter.shown.isEmpty());
}

void LinesTest::accountPageNotRegistered()
{
    PhoneRig rig;
    rig.state().phoneReady = false;
    // When the phone is not ready, a box is shown and the address is not opened at all.
    rig.model.features().openAccountPage();
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("You are not Registered")});
    QVERIFY(rig.view.opened.isEmpty());
}

QTEST_GUILESS_MAIN(LinesTest)
#include "tst_lines.moc"

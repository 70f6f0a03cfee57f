// Close, Exit and Escape: which box stands in the way, and when the phone saves and leaves.
#include "PhoneRig.h"
#include "phone/QuitRules.h"

#include <QTest>

#include <optional>

namespace {

const QString askText = QStringLiteral("Are you sure you want to close the Application?");
const QString disconnectFirst = QStringLiteral("Please disconnect call first");
const QString disconnectOffered = QStringLiteral("Please Disconnect the call");

// The state the active line is put into before the command runs; Idle leaves the line as the rig
// made it.
enum class ActiveLine
{
    Idle,
    Connected,
    Offered
};

// Stands in for the phone window: boxOpen is reported as the side window's open box, and exits
// counts saveAndExit calls, so a row's "leaves" means exits == 1.
class RecordingWindow : public QuitRules::Window
{
public:
    bool boxOpen = false;
    int exits = 0;
    bool sideWindowBoxOpen() const override { return boxOpen; }
    void saveAndExit() override { ++exits; }
};

} // namespace

// Registers the enum with Qt's metatype system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(ActiveLine)

class QuitRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
};

void QuitRulesTest::rules_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ActiveLine>("line");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("boxUp");     // another box of the window is open
    QTest::addColumn<bool>("sideBox");   // a side window's "Multiple calls" box is open
    QTest::addColumn<bool>("confirmed"); // the user's answer to the quit question
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("leaves");

    // Taken together, the rows show that an open box of the window silences every command. A side
    // window's box blocks exit only when the phone is ready. A connected or offered line makes
    // close refuse with its disconnect message and never ask.
    const QStringList asked{askText};
    QTest::newRow("close, idle, confirmed")
        << "close" << ActiveLine::Idle << true << false << false << true << asked << true;
    QTest::newRow("close, idle, declined")
        << "close" << ActiveLine::Idle << true << false << false << false << asked << false;
    QTest::newRow("close during a call") << "close" << ActiveLine::Connected << true << false << false << true
                                         << QStringList{disconnectFirst} << false;
    QTest::newRow("close during a call, box up")
        << "close" << ActiveLine::Connected << true << true << false << true << QStringList{} << false;
    QTest::newRow("close with an offered call") << "close" << ActiveLine::Offered << true << false << false
                                                << true << QStringList{disconnectFirst} << false;
    QTest::newRow("close, box up") << "close" << ActiveLine::Idle << true << true << false << true
                                   << QStringList{} << false;
    // Before the phone is ready the question is asked, but the answer leads nowhere.
    QTest::newRow("close, not ready")
        << "close" << ActiveLine::Connected << false << false << false << true << asked << false;
    QTest::newRow("exit, idle") << "exit" << ActiveLine::Idle << true << false << false << true << asked
                                << true;
    QTest::newRow("exit, side box") << "exit" << ActiveLine::Idle << true << false << true << true
                                    << QStringList{} << false;
    QTest::newRow("exit, side box, not ready")
        << "exit" << ActiveLine::Idle << false << false << true << true << asked << false;
    // Escape leaves even during a call: the engine's shutdown ends it.
    QTest::newRow("escape during a call")
        << "escape" << ActiveLine::Connected << true << false << false << true << asked << true;
    QTest::newRow("escape, not ready")
        << "escape" << ActiveLine::Idle << false << false << false << true << asked << true;
    // Escape asks its question first and only then refuses an offered call, so the two prompts
    // come in this order.
    QTest::newRow("escape with an offered call") << "escape" << ActiveLine::Offered << true << false << false
                                                 << true << QStringList{askText, disconnectOffered} << false;
    QTest::newRow("escape, declined")
        << "escape" << ActiveLine::Idle << true << false << false << false << asked << false;
    QTest::newRow("escape, box up") << "escape" << ActiveLine::Idle << true << true << false << true
                                    << QStringList{} << false;
}

void QuitRulesTest::rules()
{
    QFETCH(QString, command);
    QFETCH(ActiveLine, line);
    QFETCH(bool, ready);
    QFETCH(bool, boxUp);
    QFETCH(bool, sideBox);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, shown);
    QFETCH(bool, leaves);

    // The rig holds the model state, the prompter and the modal guard that QuitRules reads through
    // the model's context.
    PhoneRig rig;
    rig.state().phoneReady = ready;
    LineRecord& active = rig.state().active();
    if (line == ActiveLine::Connected) {
        active.phase = LinePhase::Connected;
        // Both the phase and a call id are set, as on a line with a real call.
        active.callId = 3;
    } else if (line == ActiveLine::Offered) {
        active.phase = LinePhase::Offered;
        active.callId = 3;
    }
    // One scripted answer covers the quit question; rows that expect no question leave it unused.
    rig.prompter.answers = {confirmed};
    RecordingWindow window;
    window.boxOpen = sideBox;
    QuitRules rules(rig.model.context(), window);

    // Holding a ModalGuard::Hold counts as another open box of the window for the rest of the
    // test; the optional releases it at the end of the scope.
    std::optional<ModalGuard::Hold> box;
    if (boxUp)
        box.emplace(rig.modalGuard);
    if (command == QLatin1String("close"))
        rules.close();
    else if (command == QLatin1String("exit"))
        rules.exit();
    else
        rules.escape();

    QCOMPARE(rig.prompter.shown, shown);
    QCOMPARE(window.exits, leaves ? 1 : 0);
}

QTEST_GUILESS_MAIN(QuitRulesTest)
#include "tst_quitrules.moc"

/*
 * Drives MessageBoxPrompter against a frameless window the size of the phone's and checks the
 * boxes it raises: which window owns them, where they stand, which button holds the keyboard, how
 * early keys are answered, which title a question carries and that outside text stays plain. Each
 * test arms onNextBox before calling the prompter, because information() and confirm() block until
 * their box closes. The callback runs from a polling timer inside that wait. A shared counter
 * records boxes the callback failed to close, and cleanup fails the test when any were.
 */
#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// A window the size of the phone's, away from the screen's corner.
struct PhoneSizedWindow : QWidget
{
    PhoneSizedWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(QStringLiteral("Quarn"));
        setGeometry(300, 150, 272, 502);
    }
};

// Reset by init() and checked by cleanup(); it rises above zero only when the fallback timer in
// onNextBox has to reject a box.
int boxesLeftOpen = 0;

// Runs `whileOpen` on the next box once it is up. Whatever its checks find, the box is closed a
// moment later if it is still up (and counted), so that the prompter's exec() always returns.
void onNextBox(std::function<void(QMessageBox&)> whileOpen)
{
    // No parent: the timer deletes itself once it has found a box.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, whileOpen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Polls every 20 ms and skips ticks where the active modal widget is missing, hidden or
        // not a message box.
        if (!box || !box->isVisible())
            return;
        timer->deleteLater();
        // Armed before the checks run, so a failed QCOMPARE that returns early from the callback
        // still leaves a way out of exec(); rejecting counts the box as left open.
        QTimer::singleShot(1000, box, [box] {
            ++boxesLeftOpen;
            box->reject();
        });
        whileOpen(*box);
    });
    timer->start(20);
}

// The offset of a's centre from b's; the test allows a Manhattan length of at most 2 pixels.
QPoint distance(const QRect& a, const QRect& b)
{
    return a.center() - b.center();
}

} // namespace

class MessageBoxPrompterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { boxesLeftOpen = 0; }
    void cleanup() { QCOMPARE(boxesLeftOpen, 0); }

    void boxStandsOverItsWindowWithTheKeyboard_data();
    void boxStandsOverItsWindowWithTheKeyboard();
    void keysTypedBeforeTheBoxHasTheKeyboardAnswerIt_data();
    void keysTypedBeforeTheBoxHasTheKeyboardAnswerIt();
    void confirmationCarriesItsTitle();
    void outsideTextIsShownAsText();
};

void MessageBoxPrompterTest::boxStandsOverItsWindowWithTheKeyboard_data()
{
    QTest::addColumn<bool>("phoneShown");
    QTest::addColumn<bool>("dialogInFront");
    QTest::addColumn<bool>("question");
    QTest::newRow("information over the phone window") << true << false << false;
    QTest::newRow("question over the phone window") << true << false << true;
    QTest::newRow("before the phone window is first shown") << false << false << false;
    // Here the modal login dialog stands in front, so it, and not the phone window, is expected to
    // own the box.
    QTest::newRow("over the dialog in front of the phone window") << true << true << true;
}

// Each box is transient for the window it belongs to, centred over it, with OK focused.
void MessageBoxPrompterTest::boxStandsOverItsWindowWithTheKeyboard()
{
    QFETCH(bool, phoneShown);
    QFETCH(bool, dialogInFront);
    QFETCH(bool, question);

    PhoneSizedWindow phone;
    if (phoneShown) {
        phone.show();
        QVERIFY(QTest::qWaitForWindowActive(&phone));
    }
    // Created in every row as a child of the phone window, but shown only when dialogInFront.
    QDialog login(&phone);
    QWidget* owner = &phone;
    if (dialogInFront) {
        login.setGeometry(420, 180, 200, 150);
        login.setModal(true);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        owner = &login;
    }
    // The prompter is handed the phone window even in the dialog row; the owner check then expects
    // the dialog.
    MessageBoxPrompter prompter(&phone);

    bool checked = false;
    onNextBox([&](QMessageBox& box) {
        QCOMPARE(box.parentWidget(), owner);
        // A null transient parent fails here on its own; otherwise it could match a null owner
        // handle in the comparison below.
        QVERIFY(box.windowHandle()->transientParent());
        QCOMPARE(box.windowHandle()->transientParent(), owner->windowHandle());
        const QPoint off = distance(box.frameGeometry(), owner->frameGeometry());
        QVERIFY2(off.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(off.x()).arg(off.y())));
        // Focus reaches the box's window asynchronously, so it is waited for before the focused
        // widget is compared.
        QVERIFY(QTest::qWaitFor([&box] { return QGuiApplication::focusWindow() == box.windowHandle(); }));
        QCOMPARE(QApplication::focusWidget(), box.button(QMessageBox::Ok));
        QCOMPARE(box.defaultButton(), box.button(QMessageBox::Ok));
        checked = true;
        box.button(QMessageBox::Ok)->click();
    });
    if (question)
        QVERIFY(prompter.confirm(QStringLiteral("Are you sure you want to close the Application?"),
                                 QStringLiteral("Confirm to Quit")));
    else
        prompter.information(QStringLiteral("Sound Card Not Detected "));
    // Stays false if no box opened or if a check returned from the callback before reaching its
    // end.
    QVERIFY(checked);
}

void MessageBoxPrompterTest::keysTypedBeforeTheBoxHasTheKeyboardAnswerIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusCancel");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter answers OK") << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter answers OK") << int(Qt::Key_Enter) << false << true;
    QTest::newRow("Escape answers Cancel") << int(Qt::Key_Escape) << false << false;
    // Cancel holds the focus in this row, so Return presses it instead of the default OK.
    QTest::newRow("Enter presses the focused Cancel") << int(Qt::Key_Return) << true << false;
}

// Escape, then Enter at once: the desktop still gives the Enter to the window behind the box.
void MessageBoxPrompterTest::keysTypedBeforeTheBoxHasTheKeyboardAnswerIt()
{
    QFETCH(int, key);
    QFETCH(bool, focusCancel);
    QFETCH(bool, answer);

    PhoneSizedWindow phone;
    phone.show();
    QVERIFY(QTest::qWaitForWindowActive(&phone));
    MessageBoxPrompter prompter(&phone);

    onNextBox([&](QMessageBox& box) {
        if (focusCancel)
            box.button(QMessageBox::Cancel)->setFocus();
        // The key is sent to the phone window's handle, not to the box, yet the row's expected
        // answer is the box's.
        QTest::keyClick(phone.windowHandle(), Qt::Key(key));
    });
    // The title is left empty; only the key decides the answer.
    QCOMPARE(prompter.confirm(QStringLiteral("Are you sure you want to close the Application?"), QString()),
             answer);
}

void MessageBoxPrompterTest::confirmationCarriesItsTitle()
{
    PhoneSizedWindow phone;
    phone.show();
    MessageBoxPrompter prompter(&phone);
    QStringList titles;
    // One question with a title and one with an empty title, both cancelled, so confirm() returns
    // false each time.
    for (const QString& title : {QStringLiteral("Confirm to Quit"), QString()}) {
        onNextBox([&](QMessageBox& box) {
            titles << box.windowTitle();
            box.button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!prompter.confirm(QStringLiteral("Question"), title));
    }
    onNextBox([&](QMessageBox& box) {
        titles << box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    prompter.information(QStringLiteral("Note"));
    // The empty title and the information box both come out with the same fixed name.
    QCOMPARE(titles, (QStringList{QStringLiteral("Confirm to Quit"), QStringLiteral("Quarn"),
                                  QStringLiteral("Quarn")}));
}

// A box that names what came from outside (a link's number, a far end's address) shows its
// characters; markup in it draws nothing of its own.
void MessageBoxPrompterTest::outsideTextIsShownAsText()
{
    PhoneSizedWindow phone;
    phone.show();
    MessageBoxPrompter prompter(&phone);
    const QString text =
        QStringLiteral("A link asks to call <b>SUSPENDED</b><a href=tel:1900>x</a><img src=/dev/zero>");
    // Starts as AutoText, so the comparison fails if no box was ever seen.
    Qt::TextFormat format = Qt::AutoText;
    QList<Qt::TextFormat> shownAs;
    onNextBox([&](QMessageBox& box) {
        format = box.textFormat();
        // Gathers every label whose text equals the raw string; exactly one must show it, and in
        // plain text.
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text() == text)
                shownAs << label->textFormat();
        }
        box.button(QMessageBox::Ok)->click();
    });
    prompter.information(text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownAs, QList<Qt::TextFormat>{Qt::PlainText});
}

QTEST_MAIN(MessageBoxPrompterTest)
#include "tst_messageboxprompter.moc"

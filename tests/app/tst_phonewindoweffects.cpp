/*
 * Tests that the forwarder passes messages and the close request to the phone window only while no
 * box holds the ModalGuard. The window double holds the guard itself during each message and runs
 * events, acting as a box with its own loop. Effects asked for while a box is open wait, and
 * arrive in the order they were asked once every hold is released. Effects asked for before a
 * target is set never reach the window.
 */
#include "app/PhoneWindowEffectsForwarder.h"
#include "phone/ModalGuard.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The phone window: each message is a box that holds the guard while it is open.
class PhoneWindowDouble : public PhoneWindowEffects
{
public:
    explicit PhoneWindowDouble(ModalGuard& boxes) : m_boxes(boxes) {}
    QStringList done;
    void showMessage(const QString& text) override
    {
        // Holding the guard here means any effect forwarded from inside this box's loop has to
        // wait until the message returns.
        ModalGuard::Hold box(m_boxes);
        QCoreApplication::processEvents(); // the box's own loop
        done << text;
    }
    void closePhoneWindow() override { done << QStringLiteral("close"); }

private:
    ModalGuard& m_boxes;
};

} // namespace

class TestPhoneWindowEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownAtOnceWithNoBoxOpen()
    {
        ModalGuard boxes;
        PhoneWindowDouble window(boxes);
        PhoneWindowEffectsForwarder effects(boxes);
        effects.setTarget(&window);
        effects.showMessage(QStringLiteral("Connection is lost"));
        QCOMPARE(window.done, QStringList{QStringLiteral("Connection is lost")});
    }

    void waitingWhileABoxIsOpenThenInOrder()
    {
        ModalGuard boxes;
        PhoneWindowDouble window(boxes);
        PhoneWindowEffectsForwarder effects(boxes);
        effects.setTarget(&window);
        {
            ModalGuard::Hold about(boxes);
            effects.showMessage(QStringLiteral("Connection is lost"));
            effects.showMessage(QStringLiteral("Wrong Username/Password \nPlease contact support team"));
            effects.closePhoneWindow();
            // Events run while the hold is still alive, so anything the forwarder queued would
            // show up here if it ignored the guard.
            QCoreApplication::processEvents();
            QVERIFY(window.done.isEmpty());
        }
        // Another box opens before the waiting ones get their turn: they wait for it too.
        {
            ModalGuard::Hold next(boxes);
            QCoreApplication::processEvents();
            QVERIFY(window.done.isEmpty());
        }
        // QTRY_COMPARE keeps running the event loop until the waiting effects arrive, once both
        // holds are gone.
        QTRY_COMPARE(window.done,
                     (QStringList{QStringLiteral("Connection is lost"),
                                  QStringLiteral("Wrong Username/Password \nPlease contact support team"),
                                  QStringLiteral("close")}));
    }

    void nothingWithoutAWindow()
    {
        ModalGuard boxes;
        PhoneWindowDouble window(boxes);
        PhoneWindowEffectsForwarder effects(boxes);
        effects.showMessage(QStringLiteral("Connection is lost"));
        // Setting the target afterwards must not replay the message sent while there was none.
        effects.setTarget(&window);
        QCoreApplication::processEvents();
        QVERIFY(window.done.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPhoneWindowEffects)
#include "tst_phonewindoweffects.moc"

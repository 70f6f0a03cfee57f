/*
 * Tests dialLink, which takes a link address and either hands a number to the host's dial or shows
 * exactly one box. The host's busy and ready flags select the refusal, and a ScriptedPrompter
 * records the boxes. Each row gives the expected dialled number and box, with empty meaning none.
 * Whenever nothing is dialled, the number display must keep its "555".
 */
#include "RecordingSideWindowHost.h"
#include "ScriptedPrompter.h"
#include "ui/LinkDial.h"

#include <QTest>

// A link handed to the running phone dials only when a call from a side window would, with the same
// boxes; a refused address never reaches the number display.
class TestLinkDial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dial_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("dialled");
        QTest::addColumn<QString>("box");

        // The user part of the SIP address, 100, is what gets dialled.
        QTest::newRow("registered and idle") << "sip:100@127.0.0.1" << false << true << "100" << "";
        QTest::newRow("line busy") << "sip:100@127.0.0.1" << true << true << ""
                                   << "Multiple calls are not allowed in the application";
        QTest::newRow("not registered") << "tel:100" << false << false << "" << "You are not Registered";
        // The user part contains an escaped at sign and is refused as an invalid number.
        QTest::newRow("refused address") << "sip:1%40x@h" << false << true << ""
                                         << "Please enter a valid Phone Number";
        // Twenty-six digits, one over the 25-digit limit.
        QTest::newRow("too long") << "tel:12345678901234567890123456" << false << true << ""
                                  << "You can enter upto 25 digits";
    }

    void dial()
    {
        QFETCH(QString, address);
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QFETCH(QString, dialled);
        QFETCH(QString, box);
        RecordingSideWindowHost host;
        host.busy = busy;
        host.ready = ready;
        host.numberDisplay = QStringLiteral("555");
        ScriptedPrompter prompter;

        dialLink(host, prompter, address);

        QCOMPARE(host.numbersAtDial, dialled.isEmpty() ? QStringList() : QStringList{dialled});
        QCOMPARE(prompter.shown, box.isEmpty() ? QStringList() : QStringList{box});
        // A refused link must leave the number display as it was.
        if (dialled.isEmpty())
            QCOMPARE(host.numberDisplay, QStringLiteral("555"));
    }
};

QTEST_MAIN(TestLinkDial)
#include "tst_linkdial.moc"

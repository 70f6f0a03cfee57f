/*
 * Checks which name the missed-call notice puts in its body for caller number 300. A contact is
 * added to the list only in rows marked as known, and the line record carries the name the caller
 * sent. The notice built from the notifier and the contact list is applied once to the line, and
 * exactly one notification must be recorded.
 */
#include "RecordingNotifications.h"
#include "app/MissedCallNotice.h"
#include "contacts/ContactList.h"
#include "notify/MissedCallNotifier.h"
#include "phone/LineRecord.h"

#include <QTest>

// The notice of a missed call names the caller by the contact list first, by what the caller sent
// second.
class TestMissedCallNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheCaller_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("contactName");
        QTest::addColumn<QString>("callerName");
        QTest::addColumn<QString>("body");
        // The body is the chosen name followed by the number in parentheses, as in Ann (300); when
        // neither source gives a name, only the number remains.
        QTest::newRow("a contact's name") << true << "Ann"
                                          << "Caller"
                                          << "Ann (300)";
        QTest::newRow("a contact without a name") << true << ""
                                                  << "Caller"
                                                  << "Caller (300)";
        QTest::newRow("no name from either") << true << ""
                                             << ""
                                             << "300";
        QTest::newRow("a stranger") << false << ""
                                    << "Bob"
                                    << "Bob (300)";
    }

    void namesTheCaller()
    {
        QFETCH(bool, known);
        QFETCH(QString, contactName);
        QFETCH(QString, callerName);
        RecordingNotifications notifications;
        // The notifier reports through the recording double, so the test reads what was shown from
        // notifications.shown.
        MissedCallNotifier notifier(notifications, [] {});
        ContactList contacts;
        if (known) {
            ContactRecord contact;
            contact.name = contactName;
            // The contact's mobile is the same 300 as the line's caller number, so the lookup can
            // find it.
            contact.mobile = QStringLiteral("300");
            contacts.add(contact);
        }
        LineRecord line;
        line.callerNumber = QStringLiteral("300");
        line.callerName = callerName;

        missedCallNotice(notifier, contacts)(line);
        QCOMPARE(notifications.shown.size(), 1);
        QTEST(notifications.shown[0].body, "body");
    }
};

QTEST_GUILESS_MAIN(TestMissedCallNotice)
#include "tst_missedcallnotice.moc"

/*
 * Tests reading and writing the contact file, and how the contact list handles slots, ids and
 * number lookups. Files are built with RecordWriter through records() and loaded into a list that
 * already holds a contact, so every case also shows that loading replaces what was there. Damaged
 * data is read as far as possible. A contact cut off after its name is kept with the fields read
 * so far. A contact cut inside its name, or one with an empty name, ends the list.
 */
#include "RecordBytes.h"
#include "TempDataFolder.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactList.h"
#include "storage/RecordWriter.h"

#include <QBuffer>
#include <QTest>

#include <functional>

namespace {

// A contact whose thirteen fields are its name followed by "<name>-1" to "<name>-12".
ContactRecord contact(const QString& name)
{
    ContactRecord record;
    int i = 0;
    // fields() yields the record's thirteen strings in file order; i counts them, so field k holds
    // "<name>-k", for example the pin code at index 7 holds "Ann-7".
    for (QString* field : record.fields())
        *field = i++ == 0 ? name : name + QLatin1Char('-') + QString::number(i - 1);
    return record;
}

ContactRecord withPhone(const QString& name, const QString& phone)
{
    ContactRecord record;
    record.name = name;
    record.phone = phone;
    return record;
}

// Writes the fields in the order saveContacts uses, as savesCountThenThirteenFieldsPerContact
// checks byte for byte.
void writeContact(RecordWriter& w, const ContactRecord& record)
{
    for (const QString* field : record.fields())
        w.writeString(*field);
}

QStringList names(const ContactList& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i).name;
    return out;
}

} // namespace

class TestContactFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QStringList>("names");

        const QByteArray two = records([](RecordWriter& w) {
            w.writeInt(2);
            writeContact(w, contact(QStringLiteral("Ann")));
            writeContact(w, contact(QStringLiteral("Bob")));
        });
        QTest::newRow("no file") << QByteArray() << QStringList();
        QTest::newRow("count 0") << QByteArray::fromHex("00000000") << QStringList();
        QTest::newRow("two contacts") << two << QStringList{"Ann", "Bob"};
        // Cutting the last 10 bytes still leaves Bob's name whole, so Bob is loaded.
        QTest::newRow("ends inside the second contact")
            << two.left(two.size() - 10) << QStringList{"Ann", "Bob"};
        const QByteArray oneWhole = records([](RecordWriter& w) {
            w.writeInt(2);
            writeContact(w, contact(QStringLiteral("Ann")));
        });
        // The row name says the file stops inside the second contact's name: that contact is
        // dropped and Ann is kept.
        QTest::newRow("ends inside the second contact's name")
            << oneWhole + QByteArray::fromHex("fffeff034200") << QStringList{"Ann"};
        // A count above the records present reads only the records that are there.
        QTest::newRow("count above what follows") << records([](RecordWriter& w) {
            w.writeInt(5);
            writeContact(w, contact(QStringLiteral("Ann")));
        }) << QStringList{"Ann"};
        // A negative count reads nothing, even though a whole contact follows.
        QTest::newRow("negative count") << records([](RecordWriter& w) {
            w.writeInt(-3);
            writeContact(w, contact(QStringLiteral("Ann")));
        }) << QStringList();
        // The empty-named record ends reading, so "Cid" is never loaded although the count says 3.
        QTest::newRow("empty name ends the list") << records([](RecordWriter& w) {
            w.writeInt(3);
            writeContact(w, contact(QStringLiteral("Ann")));
            writeContact(w, ContactRecord{});
            writeContact(w, contact(QStringLiteral("Cid")));
        }) << QStringList{"Ann"};
        // Twelve empty strings and no count: the first string reads as a count far above the
        // capacity, and the first record runs out of bytes.
        QTest::newRow("twelve empty strings")
            << QByteArray::fromHex("fffeff00").repeated(12) << QStringList();
    }

    void loadsWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        TempDataFolder data;
        // An empty row value writes no file at all, and that load still succeeds with an empty
        // list.
        if (!file.isEmpty())
            data.writeFile(contactFileName, file);
        ContactList list;
        // This contact must be gone after every load, whatever the file holds.
        list.add(contact(QStringLiteral("left over")));
        QVERIFY(loadContacts(data.folder(), list));
        QTEST(names(list), "names");
    }

    void partialContactKeepsItsFields()
    {
        // The file ends inside the ninth field (the phone): name to pin code stay, the rest is empty.
        const ContactRecord ann = contact(QStringLiteral("Ann"));
        // Eight whole fields, name through pin code, are written after a count of one.
        const QByteArray cut = records([&](RecordWriter& w) {
            w.writeInt(1);
            for (int i = 0; i < 8; ++i)
                w.writeString(*ann.fields()[i]);
        });
        TempDataFolder data;
        data.writeFile(contactFileName, cut + QByteArray::fromHex("fffeff054100"));
        ContactList list;
        QVERIFY(loadContacts(data.folder(), list));
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.at(0).pinCode, QStringLiteral("Ann-7"));
        QCOMPARE(list.at(0).phone, QString());
        QCOMPARE(list.at(0).email, QString());
    }

    void countAboveCapacityReadsUpToTheCapacity()
    {
        const QByteArray file = records([](RecordWriter& w) {
            // 1200 whole records follow, but only the capacity is read; the record at index 999
            // named "999" shows that file order is kept.
            w.writeInt(1200);
            for (int i = 0; i < 1200; ++i)
                writeContact(w, withPhone(QString::number(i), QStringLiteral("1")));
        });
        TempDataFolder data;
        data.writeFile(contactFileName, file);
        ContactList list;
        QVERIFY(loadContacts(data.folder(), list));
        QCOMPARE(list.count(), ContactList::capacity);
        QCOMPARE(list.at(999).name, QStringLiteral("999"));
        QVERIFY(list.isFull());
        QVERIFY(!list.add(contact(QStringLiteral("one more"))));
    }

    void missingParentFolderFailsTheLoad()
    {
        TempDataFolder data;
        const DataFolder nowhere(data.root() + QStringLiteral("/missing/Quarn"));
        ContactList list;
        // A missing parent folder makes the load return false, and the list stays empty.
        QVERIFY(!loadContacts(nowhere, list));
        QCOMPARE(list.count(), 0);
    }

    void savesCountThenThirteenFieldsPerContact()
    {
        ContactList list;
        list.add(contact(QStringLiteral("Ann")));
        list.add(contact(QStringLiteral("Bob")));
        TempDataFolder data;
        QVERIFY(saveContacts(data.folder(), list));
        // The saved bytes must equal a count followed by each contact's thirteen fields.
        QCOMPARE(data.readFile(contactFileName), records([](RecordWriter& w) {
                     w.writeInt(2);
                     writeContact(w, contact(QStringLiteral("Ann")));
                     writeContact(w, contact(QStringLiteral("Bob")));
                 }));

        ContactList reloaded;
        QVERIFY(loadContacts(data.folder(), reloaded));
        QCOMPARE(reloaded.count(), 2);
        // Reloading gives back an equal record, all thirteen fields included.
        QCOMPARE(reloaded.at(1), contact(QStringLiteral("Bob")));
    }

    void emptyListSavesTheIntegerZero()
    {
        TempDataFolder data;
        QVERIFY(saveContacts(data.folder(), ContactList{}));
        QCOMPARE(data.readFile(contactFileName), QByteArray::fromHex("00000000"));
    }

    void deletionThenAddTakesTheNextSlotAndTwinsStayApart()
    {
        ContactList list;
        const ContactId firstAnn = *list.add(contact(QStringLiteral("Ann")));
        list.add(contact(QStringLiteral("Bob")));
        ContactRecord twin = withPhone(QStringLiteral("Ann"), QStringLiteral("1"));
        twin.nickName = QStringLiteral("twin");
        const ContactId secondAnn = *list.add(twin);
        // indexOfName returns the first match, index 0; only the ids tell the two Anns apart.
        QCOMPARE(list.indexOfName(QStringLiteral("Ann")), 0);
        QCOMPARE(list.indexOfId(secondAnn), 2);

        // Removing slot 0 shifts the later records down: the second Ann moves from index 2 to 1
        // but keeps its id, and the next add goes to the end.
        list.removeAt(list.indexOfId(firstAnn));
        QCOMPARE(list.indexOfId(firstAnn), -1);
        QCOMPARE(list.indexOfId(secondAnn), 1);
        list.add(contact(QStringLiteral("Cid")));
        QCOMPARE(names(list), (QStringList{"Bob", "Ann", "Cid"}));
        QCOMPARE(list.at(list.indexOfId(secondAnn)).nickName, QStringLiteral("twin"));

        // A record without a name would end the list: it is never stored.
        QVERIFY(!list.add(ContactRecord{}));
        // replace refuses an empty name just as add does, and the count stays 3.
        QVERIFY(!list.replace(0, ContactRecord{}));
        QCOMPARE(list.count(), 3);
    }

    void nameForNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name"); // empty: no contact

        // First has phone 200 and mobile 300; Second has phone 300, mobile 400 and pager 500. 300
        // finds First, so contacts are tried in list order, with phone and mobile checked together
        // for each one.
        QTest::newRow("phone") << "200"
                               << "First";
        QTest::newRow("earlier contact's phone beats a later mobile") << "300"
                                                                      << "First";
        QTest::newRow("mobile of the second") << "400"
                                              << "Second";
        QTest::newRow("pager never") << "500" << QString();
        QTest::newRow("whole text only") << "20" << QString();
        QTest::newRow("after the end of the list") << "900" << QString();
    }

    void nameForNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        ContactList list;
        ContactRecord first = withPhone(QStringLiteral("First"), QStringLiteral("200"));
        first.mobile = QStringLiteral("300");
        ContactRecord second = withPhone(QStringLiteral("Second"), QStringLiteral("300"));
        second.mobile = QStringLiteral("400");
        second.pager = QStringLiteral("500");
        list.add(first);
        list.add(second);
        // Gone is added and then removed, so its number lies past the end of the list and must not
        // be found.
        const ContactId gone = *list.add(withPhone(QStringLiteral("Gone"), QStringLiteral("900")));
        list.removeAt(list.indexOfId(gone));
        QCOMPARE(list.nameForNumber(number).value_or(QString()), name);
    }
};

QTEST_GUILESS_MAIN(TestContactFile)
#include "tst_contactfile.moc"

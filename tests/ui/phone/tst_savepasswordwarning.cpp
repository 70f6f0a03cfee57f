#include "PhoneWindowRig.h"
#include "ui/SavePasswordWarning.h"

#include <QCheckBox>
#include <QTest>

// Ticking "Save Password" where no keyring answers says why the password cannot be kept; with a
// keyring, or when the tick is taken away, nothing is shown.
class TestSavePasswordWarning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tickWithoutKeyring_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no keyring") << false
                                    << QStringList{passwordCannotBeKeptText(), passwordCannotBeKeptText()};
        QTest::newRow("keyring") << true << QStringList{};
    }

    void tickWithoutKeyring()
    {
        QFETCH(bool, keyring);
        QFETCH(QStringList, shown);
        PhoneWindowWorld world;
        world.secrets.available = keyring;
        CKivSoftPhoneDlg window(world.model, world.services());
        window.open(PhoneWindowWorld::aliceAccount());
        window.show();
        window.signIn().enableSavePasswordBox();
        auto* box = window.findChild<QCheckBox*>(QStringLiteral("savePasswordBox"));
        QVERIFY(box);
        box->setChecked(false);
        world.prompter.shown.clear();

        box->click(); // ticked
        box->click(); // unticked: nothing to say
        box->click(); // ticked again
        QCOMPARE(world.prompter.shown, shown);
        QVERIFY(!world.modalGuard.isSet());
    }
};

QTEST_MAIN(TestSavePasswordWarning)
#include "tst_savepasswordwarning.moc"

/*
 * Tests the two EngineSetup sequences, runLoginSequence driven by a login dialog and
 * runPhoneWindowSequence driven by a phone window together with that dialog. A FakeEngine records
 * every call with its arguments, a scripted HTTP server answers the provisioning request, and a
 * scripted prompter collects the messages shown. Each test builds a fresh Rig, whose engine is
 * already loaded and whose server answers with an accepting reply. It then varies the reply
 * status, the dialog's flags or whether the engine is loaded. Assertions read the engine's calls
 * in order, the pins sent, and what the dialog or window recorded and showed.
 */
#include "enginesetup/EngineSetup.h"
#include "provisioning/ProvisioningExchange.h"

#include "FakeEngine.h"
#include "ScriptedPrompter.h"
#include "SetupDoubles.h"
#include "TempDataFolder.h"

#include <QTest>

namespace {

// One sequence run's world: engine, server, prompter and data folder.
struct Rig
{
    FakeEngine engine;
    ScriptedProvisioningHttp http;
    ScriptedPrompter prompter;
    TempDataFolder data;
    // Built after http and prompter and before setup, following the member order, which the
    // references between them depend on.
    ProvisioningExchange exchange{http, prompter, "https://provisioning.test/"};
    EngineSetup setup{engine, prompter, exchange, data.folder()};

    // Starts from a loaded engine and an accepting reply; tests needing otherwise clear the reply
    // or build their own unloaded FakeEngine.
    Rig()
    {
        engine.load();
        http.answer(acceptingReply());
    }

    // How many recorded engine calls carry this name.
    int count(const char* name) const { return int(engine.callsNamed(QString::fromLatin1(name)).size()); }
};

// A null status removes the key entirely; any other string replaces it. With "9", for example, the
// reply stays accepting except that its status is 9.
QJsonObject withStatus(const QString& status)
{
    QJsonObject reply = acceptingReply();
    if (status.isNull())
        reply.remove(QStringLiteral("status"));
    else
        reply.insert(QStringLiteral("status"), status);
    return reply;
}

} // namespace

class TestEngineSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginSequenceConfiguresAndRegisters()
    {
        Rig rig;
        RecordingLoginDialog dialog;
        // Saving the password is switched off here; the asserts below do not check what that
        // changes.
        dialog.savePassword = false;
        QCOMPARE(rig.setup.runLoginSequence(dialog), EngineSetup::Outcome::Configured);

        QCOMPARE(rig.http.pins, QStringList{dialog.brandPin});
        // The full engine call list, in order: callback, init, the two new encryption calls,
        // registration. No codec or call callbacks follow on this path.
        QCOMPARE(rig.engine.callNames(),
                 (QStringList{QStringLiteral("onRegStateCallback"), QStringLiteral("dll_init"),
                              QStringLiteral("dll_new_setSIPEncryptionConfiguration"),
                              QStringLiteral("dll_set_new_RTPEncryptionConfiguration"),
                              QStringLiteral("dll_registerAccount")}));
        QCOMPARE(rig.engine.callsNamed(QStringLiteral("dll_init")).first().args, (QVariantList{6, 5070}));
        const QVariantList registration =
            rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).first().args;
        // Index 0 is the SIP URI built from the user and registrar; index 5 holds the proxy, which
        // registerAccount fills only when the reply's vpn is on (see tst_enginevalues).
        QCOMPARE(registration.at(0), QVariant(QStringLiteral("sip:alice@sip.example.net")));
        QCOMPARE(registration.at(5), QVariant(QStringLiteral("sip:10.1.2.3")));
        QCOMPARE(dialog.statusCode, QStringLiteral("1"));
        QCOMPARE(dialog.accountId, std::optional<int>(7));
        QVERIFY(dialog.taken);
        // The record taken is built from the dialog's own pin, user name and password, with 0 as
        // its first field.
        QCOMPARE(*dialog.taken, (AccountRecord{0, dialog.brandPin, dialog.userName, dialog.password}));
        QCOMPARE(dialog.registeredUser, QStringLiteral("alice"));
        QCOMPARE(dialog.failureFlagClears, 1);
        QVERIFY(!dialog.reply.isEmpty());
        QVERIFY(rig.prompter.shown.isEmpty());
        QVERIFY(rig.engine.fireRegState(200)); // the registration callback was handed over
    }

    // "2" and "0" both read as inactive and "3" as wrong. An unlisted or missing status shows
    // nothing and leaves the fields disabled, while the listed ones enable them again.
    void loginSequenceRejects_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::newRow("2") << QStringLiteral("2") << QStringList{QStringLiteral("Inactive Brand Pin")}
                           << true;
        QTest::newRow("0") << QStringLiteral("0") << QStringList{QStringLiteral("Inactive Brand Pin")}
                           << true;
        QTest::newRow("3") << QStringLiteral("3") << QStringList{QStringLiteral("Wrong Brand Pin")} << true;
        QTest::newRow("unlisted") << QStringLiteral("9") << QStringList{} << false;
        QTest::newRow("no status") << QString() << QStringList{} << false;
    }

    void loginSequenceRejects()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        QFETCH(bool, fieldsEnabled);
        Rig rig;
        rig.http.answer(withStatus(status));
        RecordingLoginDialog dialog;
        QCOMPARE(rig.setup.runLoginSequence(dialog), EngineSetup::Outcome::Rejected);
        // The dialog records the status as sent, or a null string when the reply has none.
        QCOMPARE(dialog.statusCode, status.isNull() ? QString() : status);
        QCOMPARE(dialog.statusShown, shown);
        QCOMPARE(dialog.fieldsEnabled, fieldsEnabled);
        // A rejection stops before any engine call, not even the registration callback.
        QVERIFY(rig.engine.calls().isEmpty());
        QVERIFY(!dialog.taken);
    }

    void loginSequenceWithoutReply()
    {
        Rig rig;
        // With the reply cleared the server gives nothing; the stale reply set below shows that
        // NoReply also empties it.
        rig.http.reply.clear();
        RecordingLoginDialog dialog;
        dialog.reply = "earlier reply";
        QCOMPARE(rig.setup.runLoginSequence(dialog), EngineSetup::Outcome::NoReply);
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Error! Server is not responding")});
        QCOMPARE(dialog.statusCode, QStringLiteral("unset"));
        QVERIFY(dialog.reply.isEmpty()); // the phone window must not re-read a stale reply
        QVERIFY(rig.engine.calls().isEmpty());
    }

    // The engine is reloaded, and the failure flags cleared, for the start-up dialog when not all
    // flags are set and for every reopened dialog.
    void loginSequenceKeepsTheEngineAfterEveryFailure_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("allFlags");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("start-up dialog, all flags set") << false << true << false;
        QTest::newRow("start-up dialog, not all set") << false << false << true;
        QTest::newRow("reopened dialog, all flags set") << true << true << true;
    }

    void loginSequenceKeepsTheEngineAfterEveryFailure()
    {
        QFETCH(bool, reopened);
        QFETCH(bool, allFlags);
        QFETCH(bool, reloaded);
        Rig rig;
        // A second engine, never loaded, so isLoaded afterwards shows whether the sequence loaded
        // it.
        FakeEngine unloaded; // loads only when the sequence asks for it
        ProvisioningExchange exchange(rig.http, rig.prompter, "https://provisioning.test/");
        EngineSetup setup(unloaded, rig.prompter, exchange, rig.data.folder());
        RecordingLoginDialog dialog;
        dialog.reopened = reopened;
        dialog.failureFlags = allFlags;
        QCOMPARE(setup.runLoginSequence(dialog), EngineSetup::Outcome::Configured);
        QCOMPARE(unloaded.isLoaded(), reloaded);
        // The flags are cleared once exactly when a reload happens.
        QCOMPARE(dialog.failureFlagClears, reloaded ? 1 : 0);
    }

    // Across the rows, the own exchange runs only when no login was attempted, and init and
    // registration run when none was attempted or when restoring.
    void phoneWindowSequenceCases_data()
    {
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("ownExchange");
        QTest::addColumn<bool>("init");
        QTest::addColumn<bool>("registers");
        // attempted, reopened, restoring -> own exchange, dll_init, register
        QTest::newRow("opening with a saved account") << false << false << false << true << true << true;
        QTest::newRow("opening after a login at start") << true << false << false << false << false << false;
        QTest::newRow("after a login in the reopened dialog")
            << true << true << false << false << false << false;
        QTest::newRow("reopened dialog closed after a rejected login")
            << true << true << true << false << true << true;
        QTest::newRow("reopened dialog closed before any attempt")
            << false << true << true << true << true << true;
    }

    void phoneWindowSequenceCases()
    {
        QFETCH(bool, attempted);
        QFETCH(bool, reopened);
        QFETCH(bool, restoring);
        QFETCH(bool, ownExchange);
        QFETCH(bool, init);
        QFETCH(bool, registers);
        Rig rig;
        RecordingLoginDialog dialog;
        dialog.attempted = attempted;
        dialog.reopened = reopened;
        dialog.restoring = restoring;
        // Gives the sequence the dialog's earlier reply to re-read in the rows that make no
        // request of their own.
        dialog.reply = QJsonDocument(acceptingReply()).toJson();
        RecordingPhoneWindow window;

        QCOMPARE(rig.setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::Configured);

        // An own exchange sends the phone window's brand pin, not the dialog's.
        QCOMPARE(rig.http.pins, ownExchange ? QStringList{window.owned.brandPin} : QStringList{});
        // The registration callback is set only when the dialog was not reopened.
        QCOMPARE(rig.count("onRegStateCallback"), reopened ? 0 : 1);
        QCOMPARE(rig.count("dll_init"), init ? 1 : 0);
        QCOMPARE(rig.count("dll_registerAccount"), registers ? 1 : 0);
        if (registers) {
            const QVariantList args =
                rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).first().args;
            QCOMPARE(args.at(3), QVariant(QStringLiteral("bob"))); // the phone window's own account
            QCOMPARE(args.at(4), QVariant(QStringLiteral("pw2")));
            // 7 is the account id the registration returns here; without registration the window
            // gets none.
            QCOMPARE(window.accountId, std::optional<int>(7));
        } else {
            QVERIFY(!window.accountId);
        }
        // Every row ends with the same user, status, kept values, header and footer, whichever
        // path it took.
        QCOMPARE(window.registeredUser, QStringLiteral("bob"));
        QCOMPARE(window.status, QStringLiteral("1"));
        QVERIFY(window.kept);
        QCOMPARE(window.kept->balance, QStringLiteral("https://bal.example.net/b?u=u1s1erzzp=pwd"));
        QCOMPARE(window.kept->registrarIp, QStringLiteral("sip.example.net"));
        QCOMPARE(window.kept->myAccounts, QStringLiteral("https://accounts.example.net/"));
        QCOMPARE(window.kept->connectionType, QStringLiteral("udp"));
        QCOMPARE(window.header, QStringLiteral("Quarn Talk"));
        QCOMPARE(window.footer, QStringLiteral("Support 24/7"));
        QCOMPARE(rig.count("dll_new_setSIPEncryptionConfiguration"), 1);
        for (const char* callback : {"onCallStateCallback", "onCallIncoming", "onDtmfDigitCallback",
                                     "onCallHoldConfirmCallback", "onCallEndReasonCallback"})
            QCOMPARE(rig.count(callback), 1);
        // The codec order comes last: the defaults first.
        const QStringList names = rig.engine.callNames();
        // The last eight calls all set codec priorities, so nothing may follow the codec order.
        QCOMPARE(names.mid(names.size() - 8), QStringList(8, QStringLiteral("dll_setCodecPriority")));
        QVERIFY(!window.balanceSkipped);
        QVERIFY(rig.prompter.shown.isEmpty());
    }

    // Only the opening with a saved account loads the engine (start-up leaves it to the window);
    // a library that does not load is told, and the sequence goes on as with any engine.
    void phoneWindowSequenceLoadsTheEngineForASavedAccount_data()
    {
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("loadSucceeds");
        QTest::addColumn<bool>("loads");
        QTest::newRow("saved account") << false << true << true;
        QTest::newRow("saved account, the library does not load") << false << false << true;
        QTest::newRow("after a login at start") << true << true << false;
    }

    // The engine is loaded only when no login was attempted. A failed load shows "Unable to Load
    // DLL" and the sequence still ends Configured, but the callback and registration reach only a
    // loaded engine.
    void phoneWindowSequenceLoadsTheEngineForASavedAccount()
    {
        QFETCH(bool, attempted);
        QFETCH(bool, loadSucceeds);
        QFETCH(bool, loads);
        Rig rig;
        FakeEngine unloaded;
        unloaded.loadSucceeds = loadSucceeds;
        ProvisioningExchange exchange(rig.http, rig.prompter, "https://provisioning.test/");
        EngineSetup setup(unloaded, rig.prompter, exchange, rig.data.folder());
        RecordingLoginDialog dialog;
        dialog.attempted = attempted;
        dialog.reply = QJsonDocument(acceptingReply()).toJson();
        RecordingPhoneWindow window;
        QCOMPARE(setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::Configured);
        QCOMPARE(unloaded.isLoaded(), loads && loadSucceeds);
        QCOMPARE(rig.prompter.shown,
                 loads && !loadSucceeds ? QStringList{QStringLiteral("Unable to Load DLL")} : QStringList{});
        // Loaded first: the registration callback and the registration reach it.
        const int registered = loads && loadSucceeds ? 1 : 0;
        QCOMPARE(unloaded.callsNamed(QStringLiteral("onRegStateCallback")).size(), registered);
        QCOMPARE(unloaded.callsNamed(QStringLiteral("dll_registerAccount")).size(), registered);
    }

    // A missing status is rejected with nothing shown.
    void phoneWindowSequenceRejects_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("2") << QStringLiteral("2") << QStringList{QStringLiteral("Inactive Brand Pin")};
        QTest::newRow("3") << QStringLiteral("3") << QStringList{QStringLiteral("Wrong Brand Pin")};
        QTest::newRow("missing") << QString() << QStringList{};
    }

    void phoneWindowSequenceRejects()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        Rig rig;
        rig.http.answer(withStatus(status));
        RecordingLoginDialog dialog;
        dialog.attempted = false;
        RecordingPhoneWindow window;
        QCOMPARE(rig.setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::Rejected);
        QCOMPARE(window.stateShown, shown);
        // After a rejection the window enables its box and shows its button again, and keeps no
        // values.
        QVERIFY(window.boxEnabled);
        QVERIFY(window.buttonShown);
        QVERIFY(!window.kept);
        // Neither the call callbacks nor the engine set-up nor the codec order.
        QCOMPARE(rig.engine.callNames(), QStringList{QStringLiteral("onRegStateCallback")});
    }

    void phoneWindowSequenceWithoutReply_data()
    {
        // When true, no login was attempted, so the sequence asks the empty server itself; when
        // false, it reads the dialog's empty reply. Both end NoReply with the same message.
        QTest::addColumn<bool>("automatic");
        QTest::newRow("own exchange finds no server") << true;
        QTest::newRow("the dialog's reply is empty") << false;
    }

    void phoneWindowSequenceWithoutReply()
    {
        QFETCH(bool, automatic);
        Rig rig;
        rig.http.reply.clear();
        RecordingLoginDialog dialog;
        dialog.attempted = !automatic;
        RecordingPhoneWindow window;
        QCOMPARE(rig.setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::NoReply);
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Please check your Internet and Re-login")});
        // Without a reply the balance step is skipped and the status is left unset; only the
        // registration callback was set.
        QVERIFY(window.balanceSkipped);
        QCOMPARE(window.status, QStringLiteral("unset"));
        QCOMPARE(rig.engine.callNames(), QStringList{QStringLiteral("onRegStateCallback")});
    }
};

QTEST_GUILESS_MAIN(TestEngineSetup)
#include "tst_enginesetup.moc"

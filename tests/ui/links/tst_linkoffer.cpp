/*
 * Drives a signed-in phone window over PhoneWindowWorld's fake engine with links delivered through
 * the LinkRequests that phoneLinks returns. Each link either fills the number display, asks the
 * user in one box first, or is refused with a box. No row may place a call through dll_makeCall
 * until the test presses Call itself. The session's home region decides which numbers are asked
 * about: a British region names kinds such as international or premium-rate, while an empty region
 * asks about numbers that may go abroad as "cost unknown". A link arriving while a modal box is
 * open or a call is connected stays pending until both are over.
 */
#include "PhoneWindowRig.h"
#include "WidgetShots.h"
#include "app/PhoneLinks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// Status text expected once a link has put a number in the display.
const QString kFromLink = QStringLiteral("Number from a link: press Call to dial");

// A signed-in phone window in Britain, fed links the way the composition root feeds them.
struct LinkedPhone : PhoneWindowWorld
{
    CKivSoftPhoneDlg window;
    LinkRequests links;

    explicit LinkedPhone(const QString& region = QStringLiteral("GB"))
        : window(modelIn(region), services()), links(phoneLinks(flags, window))
    {
        window.open(aliceAccount());
        window.show();
    }

    CallModel& modelIn(const QString& region)
    {
        model.session().homeRegion = region;
        return model;
    }
    QString text(const char* name) const { return window.findChild<QLabel*>(QLatin1String(name))->text(); }
    QStringList dialled() const
    {
        QStringList uris;
        // Argument 1 of each dll_makeCall call is the dialled URI.
        for (const FakeEngine::Call& call : fakeEngine.callsNamed(QStringLiteral("dll_makeCall")))
            uris << call.args.value(1).toString();
        return uris;
    }
    void pressCall()
    {
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("callButton")), Qt::LeftButton);
    }
};

} // namespace

// A link only ever fills the number display: the call starts with the user's Call, and a number that
// costs more reaches the display only after the user agreed to it in a box that names it.
class TestLinkOffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir().mkpath(QStringLiteral("shots")); }

    void nothingIsDialledUntilCall_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("box");
        const QString invalid = QStringLiteral("Please enter a valid Phone Number");
        const auto costly = [](const char* number, const char* kind) {
            return QStringLiteral("A link asks to call %1, %2, which may cost more than a usual call.\n"
                                  "Put it in the number display?")
                .arg(QLatin1String(number), QLatin1String(kind));
        };

        // The display column is what numberLabel should show, empty when the link is refused or
        // turned down.
        QTest::newRow("plain") << "sip:100@127.0.0.1" << true << "100"
                               << "";
        QTest::newRow("user name") << "sips:bob@example.org" << true << "bob"
                                   << "";
        QTest::newRow("escaped digits") << "sip:%31%30%30@h" << true << "100"
                                        << "";
        // Separators are dropped from a national number without asking.
        QTest::newRow("national with separators") << "tel:020-7946-0000" << true << "02079460000"
                                                  << "";
        // The box names the number as it will be shown, with separators already removed.
        QTest::newRow("international, agreed") << "tel:+1-202-555-0100" << true << "+12025550100"
                                               << costly("+12025550100", "an international number");
        QTest::newRow("international, refused")
            << "tel:+1-202-555-0100" << false << "" << costly("+12025550100", "an international number");
        QTest::newRow("premium rate")
            << "tel:0909-879-0000" << true << "09098790000" << costly("09098790000", "a premium-rate number");
        // The escaped characters appear unescaped in both the box and the display.
        QTest::newRow("service code, escaped")
            << "sip:%2A21%2A100%23@h" << true << "*21*100#" << costly("*21*100#", "a service code");
        QTest::newRow("service code, refused")
            << "tel:*21*100#" << false << "" << costly("*21*100#", "a service code");
        QTest::newRow("too long") << "tel:12345678901234567890123456" << true << ""
                                  << "You can enter upto 25 digits";
        // Rows whose user part decodes to markup, a quote with an at sign, or a line break are
        // refused as invalid numbers.
        QTest::newRow("markup") << "sip:100%3Cb%3E@h" << true << "" << invalid;
        QTest::newRow("quote and at sign") << "sip:1%22%40evil@h" << true << "" << invalid;
        QTest::newRow("new line") << "sip:1%0A00@h" << true << "" << invalid;
    }

    void nothingIsDialledUntilCall()
    {
        QFETCH(QString, address);
        QFETCH(bool, agree);
        QFETCH(QString, display);
        QFETCH(QString, box);
        LinkedPhone phone;
        // One answer is given to the first box shown. Rows without a box leave it unused.
        phone.prompter.answers = {agree};
        const QString statusBefore = phone.text("statusLabel");

        phone.links.request(address);

        QCOMPARE(phone.prompter.shown, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(phone.text("numberLabel"), display);
        QCOMPARE(phone.dialled(), QStringList());
        // When nothing reaches the display, the status line must not change either, and the row
        // ends here.
        if (display.isEmpty()) {
            QCOMPARE(phone.text("statusLabel"), statusBefore);
            return;
        }
        QCOMPARE(phone.text("statusLabel"), kFromLink);
        // The short wait shows that no delayed dial follows the link.
        QTest::qWait(300);
        QCOMPARE(phone.dialled(), QStringList());
        if (QTest::currentDataTag() == QLatin1String("plain"))
            saveWidgetShots(phone.window, QStringLiteral("phone-number-from-link"));

        phone.pressCall();
        QCOMPARE(phone.dialled().size(), 1);
        // Pressing Call dials a SIP URI whose user part is exactly the displayed number.
        QVERIFY(phone.dialled().first().startsWith(QStringLiteral("sip:") + display + QLatin1Char('@')));
    }

    // On a desktop whose locale names no country (C.UTF-8), a number that may go abroad is asked about
    // as of unknown cost before it reaches the display.
    void withoutCountryTheCostIsAsked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("box");
        const auto unknown = [](const char* number) {
            return QStringLiteral(
                       "A link asks to call %1, cost unknown, which may cost more than a usual call.\n"
                       "Put it in the number display?")
                .arg(QLatin1String(number));
        };
        QTest::newRow("00 prefix, agreed")
            << "tel:0019005550100" << true << "0019005550100" << unknown("0019005550100");
        QTest::newRow("00 prefix, refused") << "tel:0019005550100" << false << "" << unknown("0019005550100");
        // The separators are removed before the number is named in the box.
        QTest::newRow("trunk 1, refused") << "tel:1-900-555-0100" << false << "" << unknown("19005550100");
        QTest::newRow("sip user with 011")
            << "sip:011442079460000@h" << false << "" << unknown("011442079460000");
        // A short internal number needs no box even without a country.
        QTest::newRow("short internal") << "sip:100@h" << true << "100"
                                        << "";
    }

    void withoutCountryTheCostIsAsked()
    {
        QFETCH(QString, address);
        QFETCH(bool, agree);
        QFETCH(QString, display);
        QFETCH(QString, box);
        // An empty region stands for a desktop locale that names no country.
        LinkedPhone phone{QString()};
        phone.prompter.answers = {agree};
        phone.links.request(address);
        QCOMPARE(phone.prompter.shown, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(phone.text("numberLabel"), display);
        QCOMPARE(phone.dialled(), QStringList());
    }

    // A link that comes while a box is open, or while a call is on the line, waits; the window still
    // comes forward with the box over it.
    void aLinkWaitsForTheOpenBoxAndTheCall()
    {
        LinkedPhone phone;
        QString displayWhileOpen = QStringLiteral("unset");
        bool heldWhileOpen = false;
        // These timers fire inside the modal loop of the About box opened below. The link arrives
        // 50 ms in, and 600 ms later the test records the display and pending state, then closes
        // the box.
        QTimer::singleShot(50, [&] {
            phone.links.request(QStringLiteral("sip:100@h"));
            QTimer::singleShot(600, [&] {
                displayWhileOpen = phone.text("numberLabel");
                heldWhileOpen = phone.links.pending();
                if (QWidget* about = QApplication::activeModalWidget())
                    about->close();
            });
        });
        // The test continues only after the About box has closed, and by then the timers have
        // already run.
        phone.window.commands().aboutCommand();
        QCOMPARE(displayWhileOpen, QString());
        QVERIFY(heldWhileOpen);
        // Once the box is gone, the held link fills the display but still places no call.
        QTRY_COMPARE_WITH_TIMEOUT(phone.text("numberLabel"), QStringLiteral("100"), 5000);
        QVERIFY(phone.dialled().isEmpty());

        // On a call: the number stays off the display until the line is free again.
        phone.pressCall();
        const int id = phone.window.model().state().active().callId;
        // Feeding these states in turn brings the call pressed above to connected.
        for (int callState :
             {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
            phone.window.model().events().onCallState(id, callState);
        phone.links.request(QStringLiteral("tel:200"));
        QTest::qWait(600);
        // A link arriving during a connected call stays pending, and no second call is made.
        QVERIFY(phone.links.pending());
        QCOMPARE(phone.dialled().size(), 1);
        phone.window.model().calls().end();
        // Ending the call and reporting it ended frees the line, and the held number then reaches
        // the display.
        phone.window.model().events().onCallState(id, QUARN_CALL_ENDED);
        QTRY_COMPARE_WITH_TIMEOUT(phone.text("numberLabel"), QStringLiteral("200"), 5000);
        QCOMPARE(phone.dialled().size(), 1);
    }
};

QTEST_MAIN(TestLinkOffer)
#include "tst_linkoffer.moc"

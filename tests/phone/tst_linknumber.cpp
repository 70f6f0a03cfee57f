/*
 * Tests two readers of phone numbers. linkNumber turns a sip, sips or tel link into a bare number
 * or a refusal text, and every row expects exactly one of the two to be set. readNumber puts a
 * typed number into plain dialled form and grades its cost against a region code. homeRegionFor
 * derives that region from a desktop locale, and it is empty when the locale names no country.
 * costWithoutCountry chains the two to show how an empty region changes the grading.
 */
#include "phone/LinkNumber.h"

#include <QTest>

class TestLinkNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void link_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("number");
        // An empty refusal marks an accepted link, and every refused row expects an empty number.
        QTest::addColumn<QString>("refusal");
        // These are the same three texts the number entry tests expect the dialler's boxes to
        // show.
        const QString invalid = QStringLiteral("Please enter a valid Phone Number");
        const QString empty = QStringLiteral("Please Enter Phone Number");
        const QString tooLong = QStringLiteral("You can enter upto 25 digits");

        QTest::newRow("sip user at host") << "sip:100@127.0.0.1"
                                          << "100"
                                          << "";
        // Scheme matching ignores case, and a port after the host is dropped along with the host.
        QTest::newRow("sips, scheme in capitals, port") << "SIPS:alice@example.org:5061"
                                                        << "alice"
                                                        << "";
        QTest::newRow("user without host") << "sip:100"
                                           << "100"
                                           << "";
        // Only the user part is kept: the password after the colon, the ;parameters and the
        // ?headers all go.
        QTest::newRow("password, parameters, headers") << "sip:200:pw@h;transport=tcp?subject=x"
                                                       << "200"
                                                       << "";
        // Parameters inside the user part, before the @, are cut as well, leaving "+4930123".
        QTest::newRow("user parameter") << "sip:+4930123;phone-context=x@h"
                                        << "+4930123"
                                        << "";
        // A // after the scheme is skipped rather than read as an empty user.
        QTest::newRow("slashes some pages write") << "sip://100@h"
                                                  << "100"
                                                  << "";
        // Surrounding whitespace, the trailing new line included, is trimmed before parsing.
        QTest::newRow("spaces around the argument") << "  sip:100@h \n"
                                                    << "100"
                                                    << "";
        // tel links drop the separators -, (, ) and ., so "+1-201-(555).0123" reads
        // "+12015550123".
        QTest::newRow("tel with separators") << "tel:+1-201-(555).0123"
                                             << "+12015550123"
                                             << "";
        QTest::newRow("tel parameters") << "tel:7042;phone-context=example.com"
                                        << "7042"
                                        << "";
        // Percent escapes are decoded before the check: %2A gives * and %23 gives #, both dial
        // keys.
        QTest::newRow("escaped star and hash") << "sip:%2A21%23@h"
                                               << "*21#"
                                               << "";
        // Exactly 25 characters pass; the next row, with 26, gets the 25-digit refusal rather than
        // the invalid one.
        QTest::newRow("25 characters") << "tel:1234567890123456789012345"
                                       << "1234567890123456789012345"
                                       << "";

        QTest::newRow("26 characters") << "tel:12345678901234567890123456"
                                       << "" << tooLong;
        QTest::newRow("other scheme") << "http://100@h"
                                      << "" << invalid;
        // A scheme is required: bare digits or a lone colon are refused as invalid, not as empty.
        QTest::newRow("no scheme") << "100"
                                   << "" << invalid;
        QTest::newRow("bare colon") << ":100"
                                    << "" << invalid;
        // A known scheme with nothing to dial gives the empty-number refusal instead.
        QTest::newRow("empty user") << "sip:@h"
                                    << "" << empty;
        QTest::newRow("empty tel") << "tel:"
                                   << "" << empty;
        // Because decoding comes first, an escaped @, quote or angle bracket is caught as invalid
        // instead of passing while still encoded.
        QTest::newRow("escaped at sign") << "sip:100%40evil@h"
                                         << "" << invalid;
        QTest::newRow("escaped quote") << "sip:1%22@h"
                                       << "" << invalid;
        QTest::newRow("escaped angle bracket") << "sip:1%3E@h"
                                               << "" << invalid;
        // A decoded space between tel digits is a separator and is dropped, yet the same space in
        // a sip user is refused; a decoded new line is refused too.
        QTest::newRow("escaped spaces between digits") << "tel:+1%20201%20555%200123"
                                                       << "+12015550123"
                                                       << "";
        QTest::newRow("escaped space in a name") << "sip:a%20b@h"
                                                 << "" << invalid;
        QTest::newRow("escaped new line") << "sip:1%0A2@h"
                                          << "" << invalid;
        // A dot separates digits only in tel numbers; in a sip user it makes the link invalid.
        // Commas and braces are refused in either scheme.
        QTest::newRow("dot in a sip user") << "sip:john.doe@h"
                                           << "" << invalid;
        QTest::newRow("comma") << "tel:1,2"
                               << "" << invalid;
        QTest::newRow("brace") << "sip:1{2@h"
                               << "" << invalid;
    }

    void link()
    {
        QFETCH(QString, address);
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        // The region is fixed here, and the link rows check only the parsed number and the
        // refusal.
        const LinkNumber result = linkNumber(address, QStringLiteral("US"));
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(result.number, number);
        // accepted() must agree with the refusal text, so no row may carry both a refusal and an
        // accepted result.
        QCOMPARE(result.accepted(), refusal.isEmpty());
    }

    // What a number costs is judged against the account's country; an international number is
    // dialled in full international form, whichever prefix the link wrote.
    void cost_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("plain");
        // NumberCost values travel as int in the data and are compared as int.
        QTest::addColumn<int>("cost");

        QTest::newRow("short internal") << "100"
                                        << "GB"
                                        << "100" << int(NumberCost::Ordinary);
        // A name with no digits passes through unchanged and grades ordinary.
        QTest::newRow("user name") << "alice"
                                   << "GB"
                                   << "alice" << int(NumberCost::Ordinary);
        // Spaces are dropped, and a national number keeps its leading 0 in national form.
        QTest::newRow("national") << "020 7946 0000"
                                  << "GB"
                                  << "02079460000" << int(NumberCost::Ordinary);
        // In + form the (0) trunk marker goes: "+44 (0)20 7946 0000" becomes "+442079460000",
        // which is ordinary because +44 is the GB region's own code.
        QTest::newRow("home country, + form") << "+44 (0)20 7946 0000"
                                              << "GB"
                                              << "+442079460000" << int(NumberCost::Ordinary);
        QTest::newRow("abroad, + form") << "+1-202-555-0100"
                                        << "GB"
                                        << "+12025550100" << int(NumberCost::International);
        // Under DE, 0049 dials Germany itself, so the digits stay as written and grade ordinary;
        // the next row's 0044 becomes "+44…" and grades international.
        QTest::newRow("abroad, 00 prefix") << "0049 30 1234567"
                                           << "DE"
                                           << "0049301234567" << int(NumberCost::Ordinary);
        QTest::newRow("abroad from Germany") << "0044 20 7946 0000"
                                             << "DE"
                                             << "+442079460000" << int(NumberCost::International);
        // An 09 number in GB is premium rate, and reached as +44 909 from US it keeps that grade
        // instead of becoming international.
        QTest::newRow("premium rate") << "09098790000"
                                      << "GB"
                                      << "09098790000" << int(NumberCost::PremiumRate);
        QTest::newRow("premium rate abroad") << "+44 909 879 0000"
                                             << "US"
                                             << "+449098790000" << int(NumberCost::PremiumRate);
        QTest::newRow("shared cost") << "0810 12 34 56"
                                     << "FR"
                                     << "0810123456" << int(NumberCost::SharedCost);
        // Codes built from * and # keep their form and grade as service codes.
        QTest::newRow("service code") << "*21*100#"
                                      << "GB"
                                      << "*21*100#" << int(NumberCost::ServiceCode);
        // The same digits "0019005550100" read differently by region: under US they stay as
        // written with unknown cost, and under GB the 00 becomes + so the 1 900 number grades
        // premium. Written with trunk 1 instead, US grades it premium too.
        QTest::newRow("US, 00 prefix to a premium number") << "0019005550100"
                                                           << "US"
                                                           << "0019005550100" << int(NumberCost::CostUnknown);
        QTest::newRow("US, national premium") << "1-900-555-0100"
                                              << "US"
                                              << "19005550100" << int(NumberCost::PremiumRate);
        QTest::newRow("GB, 00 prefix to a premium number") << "0019005550100"
                                                           << "GB"
                                                           << "+19005550100" << int(NumberCost::PremiumRate);
        QTest::newRow("US, short internal") << "100"
                                            << "US"
                                            << "100" << int(NumberCost::Ordinary);
    }

    // With no country to judge against (a desktop in the C locale), a number that may be dialled
    // abroad is confirmed as of unknown cost; a + number still tells its own costlier kind.
    void costWithoutCountry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("cost");
        const int unknown = int(NumberCost::CostUnknown);
        // C and en_001 both give an empty region (see regionOfTheDesktop), so every row runs twice
        // with the same expectation, named for example "C, 011 prefix".
        for (const char* locale : {"C", "en_001"}) {
            // Returning the QTestData reference lets each call site stream its columns onto the
            // row just named.
            const auto row = [locale](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", locale, what);
            };
            // With no region, anything that may start with an international prefix (00, 011) or a
            // trunk-1 national number stays as written and grades CostUnknown.
            row("00 prefix to a premium number") << locale << "0019005550100"
                                                 << "0019005550100" << unknown;
            row("011 prefix") << locale << "011442079460000"
                              << "011442079460000" << unknown;
            row("00 prefix, short") << locale << "004420"
                                    << "004420" << unknown;
            row("national premium with trunk 1") << locale << "1-900-555-0100"
                                                 << "19005550100" << unknown;
            // Eleven digits stay unknown, while the ten-digit row below grades ordinary.
            row("eleven digits") << locale << "02079460000"
                                 << "02079460000" << unknown;
            row("+ form") << locale << "+44 20 7946 0000"
                          << "+442079460000" << unknown;
            // A + number carries its own country code, so +1 900 still grades premium; the +44 and
            // +999 rows stay unknown.
            row("+ form, premium") << locale << "+1 900 555 0100"
                                   << "+19005550100" << int(NumberCost::PremiumRate);
            row("+ form, not a number") << locale << "+999"
                                        << "+999" << unknown;
            row("ten digits") << locale << "2025550100"
                              << "2025550100" << int(NumberCost::Ordinary);
            row("short internal") << locale << "100"
                                  << "100" << int(NumberCost::Ordinary);
            row("service code") << locale << "*21#"
                                << "*21#" << int(NumberCost::ServiceCode);
        }
        // The same numbers on a desktop whose locale names a country.
        QTest::newRow("en_US, 00 prefix") << "en_US"
                                          << "0019005550100"
                                          << "0019005550100" << unknown;
        QTest::newRow("en_GB, 00 prefix") << "en_GB"
                                          << "0019005550100"
                                          << "+19005550100" << int(NumberCost::PremiumRate);
        QTest::newRow("de_DE, national") << "de_DE"
                                         << "030 1234567"
                                         << "0301234567" << int(NumberCost::Ordinary);
        QTest::newRow("en_US, national premium") << "en_US"
                                                 << "1-900-555-0100"
                                                 << "19005550100" << int(NumberCost::PremiumRate);
    }

    void costWithoutCountry()
    {
        QFETCH(QString, locale);
        QFETCH(QString, number);
        QFETCH(QString, plain);
        QFETCH(int, cost);
        // The locale first passes through homeRegionFor, so this test exercises both functions
        // together.
        const ReadNumber read = readNumber(number, homeRegionFor(QLocale(locale)));
        QCOMPARE(read.number, plain);
        QCOMPARE(int(read.cost), cost);
    }

    void regionOfTheDesktop_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("region");
        // C and the en_001 world locale name no country and give an empty region; country locales
        // give their two-letter code.
        QTest::newRow("C") << "C"
                           << "";
        QTest::newRow("the world") << "en_001"
                                   << "";
        QTest::newRow("Britain") << "en_GB"
                                 << "GB";
        QTest::newRow("Germany") << "de_DE"
                                 << "DE";
    }

    void regionOfTheDesktop()
    {
        QFETCH(QString, locale);
        QFETCH(QString, region);
        QCOMPARE(homeRegionFor(QLocale(locale)), region);
    }

    void cost()
    {
        QFETCH(QString, number);
        QFETCH(QString, region);
        QFETCH(QString, plain);
        QFETCH(int, cost);
        // The region code is passed in directly here, with no locale involved.
        const ReadNumber read = readNumber(number, region);
        QCOMPARE(read.number, plain);
        QCOMPARE(int(read.cost), cost);
    }
};

QTEST_GUILESS_MAIN(TestLinkNumber)
#include "tst_linknumber.moc"

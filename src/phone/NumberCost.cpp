#include "phone/NumberCost.h"

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

PhoneNumberUtil& phoneNumbers()
{
    static PhoneNumberUtil* util = [] {
        PhoneNumberUtil* instance = PhoneNumberUtil::GetInstance();
        // The library logs every number it cannot read; a link that is not a number is no fault.
        instance->SetLogger(new i18n::phonenumbers::NullLogger);
        return instance;
    }();
    return *util;
}

bool isServiceCode(const QString& number)
{
    return number.contains(QLatin1Char('*')) || number.contains(QLatin1Char('#'));
}

// The most digits a national number has in the numbering plans that serve most subscribers (ten
// in North America and India); a longer number was most likely dialled with a country code.
constexpr qsizetype kNationalDigits = 10;

// Whether a number of digits (and a leading +) may be a call abroad, whatever country dials it: the
// international prefixes of most countries (00) and of North America (011), the + form, or more
// digits than a national number has.
bool mayGoAbroad(const QString& plain)
{
    return plain.startsWith(QLatin1Char('+')) || plain.startsWith(QLatin1String("00")) ||
           plain.startsWith(QLatin1String("011")) || plain.size() > kNationalDigits;
}

// The kinds that cost more wherever the call is made from.
NumberCost kindOf(const PhoneNumber& parsed, NumberCost otherwise)
{
    switch (phoneNumbers().GetNumberType(parsed)) {
    case PhoneNumberUtil::PREMIUM_RATE:
        return NumberCost::PremiumRate;
    case PhoneNumberUtil::SHARED_COST:
        return NumberCost::SharedCost;
    default:
        return otherwise;
    }
}

QString international(const PhoneNumber& parsed)
{
    std::string e164;
    phoneNumbers().Format(parsed, PhoneNumberUtil::E164, &e164);
    return QString::fromStdString(e164);
}

} // namespace

ReadNumber readNumber(const QString& number, const QString& homeRegion)
{
    // Digits with the separators people write between them; anything else (a user name, a character
    // the phone refuses) is left for the caller's own checks.
    static const QRegularExpression written(QStringLiteral("^\\+?[0-9*# ()./\\-]+$"));
    if (!written.match(number).hasMatch())
        return ReadNumber{number, NumberCost::Ordinary};
    QString plain = number;
    plain.removeIf([](QChar c) {
        return !c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('*') && c != QLatin1Char('#');
    });
    if (isServiceCode(plain))
        return ReadNumber{plain, NumberCost::ServiceCode};

    PhoneNumberUtil& util = phoneNumbers();
    const std::string region = homeRegion.toUpper().toStdString();
    // A region the numbering plans do not know (none, "001" for the world) tells no country.
    const bool regionKnown = !region.empty() && util.GetCountryCodeForRegion(region) != 0;
    PhoneNumber parsed;
    const bool valid = util.Parse(plain.toStdString(), regionKnown ? region : std::string("ZZ"), &parsed) ==
                           PhoneNumberUtil::NO_PARSING_ERROR &&
                       util.IsValidNumber(parsed);
    if (!regionKnown || !valid) {
        // Without a country to judge against, a number that may go abroad may cost anything; only a
        // number in + form tells its own kind.
        ReadNumber read{plain, mayGoAbroad(plain) ? NumberCost::CostUnknown : NumberCost::Ordinary};
        if (valid) {
            read.number = international(parsed);
            read.cost = kindOf(parsed, read.cost);
        }
        return read;
    }

    ReadNumber read{plain, NumberCost::Ordinary};
    const bool abroad = parsed.country_code() != util.GetCountryCodeForRegion(region);
    // Dialled in full international form, whatever prefix the link used (a "(0)" included).
    if (abroad || plain.startsWith(QLatin1Char('+')))
        read.number = international(parsed);
    read.cost = kindOf(parsed, abroad ? NumberCost::International : NumberCost::Ordinary);
    return read;
}

QString homeRegionFor(const QLocale& locale)
{
    const QLocale::Territory territory = locale.territory();
    if (territory == QLocale::AnyTerritory || territory == QLocale::World)
        return QString();
    return QLocale::territoryToCode(territory);
}

QString costDescription(NumberCost cost)
{
    switch (cost) {
    case NumberCost::International:
        return QStringLiteral("an international number");
    case NumberCost::PremiumRate:
        return QStringLiteral("a premium-rate number");
    case NumberCost::SharedCost:
        return QStringLiteral("a shared-cost number");
    case NumberCost::ServiceCode:
        return QStringLiteral("a service code");
    case NumberCost::CostUnknown:
        return QStringLiteral("cost unknown");
    case NumberCost::Ordinary:
        break;
    }
    return QString();
}

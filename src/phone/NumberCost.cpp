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

} // namespace

ReadNumber readNumber(const QString& number, const QString& homeRegion)
{
    // Digits with the separators people write between them; anything else (a user name, a character
    // the phone refuses) is left for the caller's own checks.
    static const QRegularExpression written(QStringLiteral("^\\+?[0-9*# ()./\\-]+$"));
    if (!written.match(number).hasMatch())
        return ReadNumber{number, NumberCost::Ordinary};
    QString plain = number;
    plain.removeIf([](QChar c) { return !c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('*') &&
                                        c != QLatin1Char('#'); });
    if (isServiceCode(plain))
        return ReadNumber{plain, NumberCost::ServiceCode};

    PhoneNumberUtil& util = phoneNumbers();
    const std::string region = homeRegion.isEmpty() ? std::string("ZZ") : homeRegion.toUpper().toStdString();
    PhoneNumber parsed;
    if (util.Parse(plain.toStdString(), region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
        return ReadNumber{plain, plain.startsWith(QLatin1Char('+')) ? NumberCost::International : NumberCost::Ordinary};

    ReadNumber read{plain, NumberCost::Ordinary};
    const bool abroad = parsed.country_code() != util.GetCountryCodeForRegion(region);
    if (abroad || plain.startsWith(QLatin1Char('+'))) {
        // Dialled in full international form, whatever prefix the link used (a "(0)" included).
        std::string international;
        util.Format(parsed, PhoneNumberUtil::E164, &international);
        read.number = QString::fromStdString(international);
    }
    if (abroad)
        read.cost = NumberCost::International;
    switch (util.GetNumberType(parsed)) {
    case PhoneNumberUtil::PREMIUM_RATE:
        read.cost = NumberCost::PremiumRate;
        break;
    case PhoneNumberUtil::SHARED_COST:
        read.cost = NumberCost::SharedCost;
        break;
    default:
        break;
    }
    return read;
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
    case NumberCost::Ordinary:
        break;
    }
    return QString();
}

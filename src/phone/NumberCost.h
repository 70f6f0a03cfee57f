#pragma once

#include <QLocale>
#include <QString>

// What a number from outside (a link) costs the subscriber, as far as the number itself tells, and
// the number in the plain form the phone dials. Costly kinds are shown to the user before the number
// reaches the number display.
enum class NumberCost
{
    Ordinary,      // a national number of an ordinary kind, a short internal number or a user name
    International, // a number outside the account's country
    PremiumRate,
    SharedCost,
    ServiceCode, // holds * or #: codes that switch the line's services or are billed as such
    CostUnknown, // may be a call abroad, but the account's country is not known to tell
};

struct ReadNumber
{
    QString number; // digits with a leading + for a number given in international form
    NumberCost cost = NumberCost::Ordinary;
};

// `number` as a link carries it (escapes decoded); `homeRegion` is the account's country as a
// two-letter region code, empty when unknown. With no country known (or one the numbering plans do
// not know), or for a number that is no valid number of that country, a number that may be dialled
// abroad (an international prefix such as 00 or 011, a +, or more digits than a national number has)
// costs what nobody can tell: CostUnknown, unless the number itself tells a costlier kind.
// Visual separators (spaces, dashes, dots, brackets) are dropped from a number made of digits; a
// user name comes back as it is.
ReadNumber readNumber(const QString& number, const QString& homeRegion);

// The account carries no country: the desktop's region stands for it. Empty when the locale names
// none (C, C.UTF-8) or only the world.
QString homeRegionFor(const QLocale& locale);

// "an international number", "a premium-rate number", ...; empty for an ordinary one.
QString costDescription(NumberCost cost);

#pragma once

#include "phone/NumberCost.h"

#include <QString>

// The number a sip:, sips: or tel: link asks the phone to dial, checked like a typed number: only the
// user part is dialled, the characters a typed number may not hold are refused, and so is a number
// longer than the number display takes. A number written with separators is read in plain form, and
// its cost is judged against `homeRegion` (see NumberCost.h).
struct LinkNumber
{
    QString number; // the user part to dial, when accepted
    NumberCost cost = NumberCost::Ordinary;
    QString refusal; // the box to show instead, when refused

    bool accepted() const { return refusal.isEmpty(); }
};

LinkNumber linkNumber(const QString& address, const QString& homeRegion);

// A target a far end names (a transfer's, a redirect's) is a SIP address with a host: its user part
// is the number, checked like a number from a link. Read as a link, an address with no user part
// ("sip:10.0.0.1") would give a number made of the host's digits.
LinkNumber farEndNumber(const QString& target, const QString& homeRegion);

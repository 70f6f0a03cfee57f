/*
 * Converts between the editor's entries and a stored contact, and checks the entries against a
 * fixed list of rules. validateContact is the form that also tells the user, through the Prompter,
 * which rule failed first.
 */
#include "contacts/ContactValidation.h"

#include "common/Prompter.h"
#include "contacts/ContactRecord.h"

#include <algorithm>

namespace {

constexpr int longestText = 50;

bool hasNonDigit(const QString& text)
{
    // Only ASCII 0 to 9 count as digits, so a '+', a space or a dash makes a number fail. An empty
    // text has no non-digit and passes.
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
}

// Characters a phone number may not hold; everything else, letters and signs included, is accepted.
bool hasPhoneSpecial(const QString& text)
{
    // Letters, '+', '-' and parentheses pass; a space is refused.
    static const QString special = QStringLiteral("\\><\":][}|{` @^%$&");
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); });
}

bool emailLooksValid(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at >= 0 && email.indexOf(QLatin1Char('.'), at + 1) >= 0;
}

} // namespace

ContactEntries entriesFromContact(const ContactRecord& contact)
{
    // Any addressKind other than "OA", an empty one included, shows as Home, so storing the
    // entries back writes "HA".
    return ContactEntries{contact.name,
                          contact.nickName,
                          contact.address,
                          contact.city,
                          contact.state,
                          contact.country,
                          contact.pinCode,
                          contact.phone,
                          contact.pager,
                          contact.mobile,
                          contact.fax,
                          contact.email,
                          contact.addressKind == QLatin1StringView("OA")};
}

ContactRecord contactFromEntries(const ContactEntries& entries, const QString& name)
{
    // The name comes from the parameter, not from entries.name.
    return ContactRecord{name,
                         entries.nickName,
                         entries.address,
                         entries.office ? QStringLiteral("OA") : QStringLiteral("HA"),
                         entries.city,
                         entries.state,
                         entries.country,
                         entries.pinCode,
                         entries.phone,
                         entries.pager,
                         entries.mobile,
                         entries.fax,
                         entries.email};
}

std::optional<QString> contactEntriesProblem(const ContactEntries& e)
{
    // One of mobile, pager or phone is enough. The optional fields are checked below only for the
    // characters they hold.
    if (e.name.isEmpty() || (e.mobile.isEmpty() && e.pager.isEmpty() && e.phone.isEmpty()))
        return QStringLiteral("UserName and Contact number can not be left blank");
    if (hasNonDigit(e.mobile))
        return QStringLiteral("Mobile number should be numeric");
    if (hasPhoneSpecial(e.phone))
        return QStringLiteral("Phone number should not contain special characters");
    if (hasNonDigit(e.pager))
        return QStringLiteral("Pager number should be numeric");
    if (hasNonDigit(e.fax))
        return QStringLiteral("Fax should be numeric");
    if (hasNonDigit(e.pinCode))
        return QStringLiteral("Pincode should be numeric");
    // Lengths are QString sizes: 50 characters pass and 51 fail.
    if (e.email.size() > longestText)
        return QStringLiteral("Email address should be less than 50 characters");
    if (e.city.size() > longestText)
        return QStringLiteral("City should be less than 50 characters");
    if (e.country.size() > longestText)
        return QStringLiteral("Country should be less than 50 characters");
    // This runs after the length rules, so an over-long address that is also malformed reports its
    // length.
    if (!e.email.isEmpty() && !emailLooksValid(e.email))
        return QStringLiteral("Email address not valid");
    return std::nullopt;
}

bool validateContact(const ContactEntries& entries, Prompter& prompter)
{
    if (const std::optional<QString> problem = contactEntriesProblem(entries)) {
        prompter.information(*problem);
        return false;
    }
    return true;
}

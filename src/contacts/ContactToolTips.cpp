/*
 * Builds a contact's tool-tip text from the first non-empty field among mobile, phone and pager.
 * firstMethod picks that field together with its label and widths, and each public function pads
 * the label to its width and appends the number.
 */
#include "contacts/ContactToolTips.h"

#include "contacts/ContactRecord.h"

namespace {

// The prefixes differ in their padding only: each is the label padded with spaces to a fixed width,
// line break included.
struct Method
{
    QLatin1StringView label;
    int listWidth;
    int searchWidth;
    // Refers into the contact passed to firstMethod, so a Method must not outlive that contact.
    const QString& value;
};

std::optional<Method> firstMethod(const ContactRecord& contact)
{
    if (!contact.mobile.isEmpty())
        return Method{QLatin1StringView("Mobile"), 23, 14, contact.mobile};
    if (!contact.phone.isEmpty())
        return Method{QLatin1StringView("Phone"), 22, 13, contact.phone};
    if (!contact.pager.isEmpty())
        return Method{QLatin1StringView("Pager"), 22, 12, contact.pager};
    return std::nullopt;
}

QString padded(const QString& start, int width)
{
    return start.leftJustified(width, QLatin1Char(' '));
}

} // namespace

std::optional<QString> contactToolTip(const ContactRecord& contact)
{
    const std::optional<Method> method = firstMethod(contact);
    if (!method)
        return std::nullopt;
    // leftJustified only pads and never cuts. For a mobile, the newline, five spaces and "Mobile"
    // make 12 characters, which are padded to 23 by adding 11 spaces before the number.
    return QString(padded(QLatin1StringView("\n     ") + method->label, method->listWidth) + method->value +
                   QLatin1StringView("    \n\n"));
}

std::optional<QString> contactSearchToolTip(const ContactRecord& contact)
{
    const std::optional<Method> method = firstMethod(contact);
    if (!method)
        return std::nullopt;
    return QString(padded(QLatin1Char('\n') + method->label, method->searchWidth) + method->value);
}

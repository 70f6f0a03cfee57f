/*
 * Reads the link against the home region and shows the refusal box for a refused address.
 * Otherwise it puts the number in the display.
 */
#include "ui/LinkOffer.h"

#include "common/Prompter.h"
#include "phone/LinkNumber.h"
#include "ui/SideWindowHost.h"

bool putLinkNumber(SideWindowHost& host, Prompter& prompter, const QString& address,
                   const QString& homeRegion)
{
    const LinkNumber link = linkNumber(address, homeRegion);
    if (!link.accepted()) {
        prompter.information(link.refusal);
        return false;
    }
    // Ordinary numbers skip the box. For any other cost, a declined box returns false and leaves
    // the display untouched.
    if (link.cost != NumberCost::Ordinary &&
        !prompter.confirm(
            QStringLiteral("A link asks to call %1, %2, which may cost more than a usual call.\n"
                           "Put it in the number display?")
                .arg(link.number, costDescription(link.cost)),
            QStringLiteral("Check the Number")))
        return false;
    host.setNumberDisplay(link.number);
    return true;
}

/*
 * Turns a link into a call: a refused address shows its refusal, and otherwise mayPlaceCall
 * decides whether the number is put in the display and dialled.
 */
#include "ui/LinkDial.h"

#include "common/Prompter.h"
#include "phone/LinkNumber.h"
#include "ui/SideWindowHost.h"
#include "ui/sidewindows/SideCommands.h"

void dialLink(SideWindowHost& host, Prompter& prompter, const QString& address)
{
    const LinkNumber link = linkNumber(address);
    if (!link.accepted()) {
        prompter.information(link.refusal);
        return;
    }
    bool boxOpen = false;
    if (!mayPlaceCall(host, prompter, boxOpen))
        return;
    host.setNumberDisplay(link.number);
    host.dial();
}

/*
 * Gates a call from a side window: a busy active line is refused first, then a phone not ready to
 * call; `boxOpen` is true only while the busy-line box is up.
 */
#include "ui/sidewindows/SideCommands.h"

#include "common/Prompter.h"
#include "ui/SideWindowHost.h"

bool mayPlaceCall(SideWindowHost& host, Prompter& prompter, bool& boxOpen)
{
    if (host.activeLineBusy()) {
        boxOpen = true;
        prompter.information(multipleCallsText);
        boxOpen = false;
        return false;
    }
    if (!host.readyToCall()) {
        prompter.information(notRegisteredText);
        return false;
    }
    return true;
}

#pragma once

#include "app/LinkRequests.h"
#include "enginesetup/RegistrationFlags.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QApplication>

// Where requests for the phone go (a link, a second start, the desktop's Activate): the phone
// window's commands once signed in. Before sign-in the login dialog, or a box over it, comes forward.
inline LinkRequests::Phone phoneLinks(const RegistrationFlags& flags, CKivSoftPhoneDlg& window)
{
    return {.signedIn = [&flags] { return flags.loginDone.load(); },
            .mustWait = [&window] { return window.commands().linkMustWait(); },
            .bringForward =
                [&flags, &window] {
                    if (flags.loginDone) {
                        window.commands().bringForward();
                    } else if (QWidget* modal = QApplication::activeModalWidget()) {
                        modal->raise();
                        modal->activateWindow();
                    }
                },
            .offer = [&window](const QString& address) { window.commands().offerLink(address); }};
}

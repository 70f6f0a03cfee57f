#pragma once

#include <QString>

class Prompter;
class SideWindowHost;

// A sip:, sips: or tel: link handed to the phone: its number goes into the number display, where it
// waits for the user's Call; nothing is dialled here. A refused address shows the box a typed number
// would. A number that costs more (abroad, premium rate, shared cost, a service code) is first named
// with its kind in a box, and stays out of the display unless the user agrees. True when the number
// went into the display.
bool putLinkNumber(SideWindowHost& host, Prompter& prompter, const QString& address,
                   const QString& homeRegion);

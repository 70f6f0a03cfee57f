#pragma once

#include <QString>

class Prompter;
class SideWindowHost;

// A sip:, sips: or tel: link handed to the running phone: its number goes into the number display and
// is dialled, with the checks and boxes of a call placed from a side window; a refused number shows
// the box a typed one would.
void dialLink(SideWindowHost& host, Prompter& prompter, const QString& address);

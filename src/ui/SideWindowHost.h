#pragma once

#include <QString>

// The phone window as the recent-calls and contacts windows reach it: to place a call they put a
// number (and a contact's name) into its displays and run its dial action, as a user would.
class SideWindowHost
{
public:
    virtual ~SideWindowHost() = default;

    // Any of the active line's outgoing, incoming, ringing, answered, connected, on-hold or in-use
    // flags is set.
    virtual bool activeLineBusy() const = 0;
    // The phone window is ready to call (`phoneReady`).
    virtual bool readyToCall() const = 0;

    virtual void setNumberDisplay(const QString& number) = 0; // control 1016
    virtual void setNameDisplay(const QString& name) = 0;     // control 1319
    virtual void dial() = 0;                                  // the call operation (1012)

    // A side window closed itself: the phone window shows its "<<" (1155) or ">>" (1090) again.
    virtual void recentCallsClosed() = 0;
    virtual void contactsClosed() = 0;
};

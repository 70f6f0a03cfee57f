#pragma once

#include "engine/QuarnEngine.h"

#include <QString>

class MidCallFeatures;
class PhoneContext;
struct CallRoute;
struct LineRecord;

// A line's transfer leg: the second call the engine places when the user's blind transfer or a far
// end's transfer request (which the user agreed to) goes ahead. A far end's request is a question
// for the user; the leg it leads to is given to its line by CallRoute, and here it rings, takes the
// line over once it connects, or fails and leaves the line as it was.
class TransferLegs
{
public:
    TransferLegs(PhoneContext& context, MidCallFeatures& features) : m_context(context), m_features(features)
    {
    }

    // A far end asks that its call be transferred to `target`.
    void onTransferRequest(int callId, const QString& target);

    // A call state of a line's leg, or the end of a line's own call while it has a leg.
    void legState(const CallRoute& route, int callId, QuarnCallState event, bool encrypted);

private:
    void legConnected(const CallRoute& route, int callId, bool encrypted);
    void legEnded(const CallRoute& route);
    void callEndedBeforeLeg(const CallRoute& route);
    // True when the line's leg was one the user agreed to.
    static bool legTakesOver(LineRecord& line);

    PhoneContext& m_context;
    MidCallFeatures& m_features;
};

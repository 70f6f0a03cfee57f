#pragma once

#include <QString>

// How far a line's call has come. The line's progress flags (`dialing()`, `incoming()`, ...) and its
// status text are read from it; only the line table (LineTransitions.h) moves it on. Hold, the
// conference and a blind transfer are the user's choices about a connected call and are kept beside
// it.
enum class LinePhase
{
    Idle,           // no call, or one placed whose first engine event has not come
    Dialing,        // an outgoing call was placed here and is not yet connected
    Ringing,        // ... and the called party is ringing
    Answering,      // ... and the call reached its answer stage
    Offered,        // an incoming call is offered here and not yet connected
    OfferAnswering, // ... and the offered call reached its answer stage
    Connected,
};

QString toString(LinePhase phase);

// The line's own status text in each phase, shown when the line is selected.
QString statusText(LinePhase phase);

#pragma once

class LineButtons;
class LineSelection;
class MidCallFeatures;
class PhoneContext;

// What the end of a line's own call does: on the selected line the words for a refused call or lost
// media (CallEndText.h) and the busy tone, the balance refresh, the call log and the freed line; on a
// line the user has left the call log and the freed line. The line's phase goes back to idle through
// the line table.
class CallEnd
{
public:
    CallEnd(PhoneContext& context, LineButtons& buttons, LineSelection& selection, MidCallFeatures& features)
        : m_context(context), m_buttons(buttons), m_selection(selection), m_features(features)
    {
    }

    // False when the reduced path was taken and nothing more may run.
    bool endSelected();
    void endBackground(int line);
    // After any call's end: a conference of fewer than two is broken up, the flash stops when nothing
    // is offered any more.
    void afterEnd();

private:
    void finishReduced();
    void resetEndedLine(int line);
    void leaveConference(int line);
    void dropFromConferenceText(int line);

    PhoneContext& m_context;
    LineButtons& m_buttons;
    LineSelection& m_selection;
    MidCallFeatures& m_features;
};

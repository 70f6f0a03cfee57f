#pragma once

class CallOperations;
class LineButtons;
class PhoneContext;

// Switching between lines: the selected line's call is shown (and taken off hold), the other
// connected lines are held. Also the start-up reset of the line table.
class LineSelection
{
public:
    LineSelection(PhoneContext& context, LineButtons& buttons, CallOperations& calls)
        : m_context(context), m_buttons(buttons), m_calls(calls)
    {
    }

    // Line button `line` + 1 (line = 0..5), and the end of a conference member's call.
    void selectLine(int line);
    // Only the check marks move to line `line` (the F-keys); the active line stays.
    void checkOnly(int line);
    // Once, before the engine is configured.
    void resetLines();

private:
    void selectOrdinaryLine(int line);
    void selectConferenceMember(int line);
    void holdLine(int line);
    void retrieveLine(int line);

    PhoneContext& m_context;
    LineButtons& m_buttons;
    CallOperations& m_calls;
};

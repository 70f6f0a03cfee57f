#pragma once

class PhoneContext;

// Paints the line buttons from the line records: picture and tool-tip.
class LineButtons
{
public:
    explicit LineButtons(PhoneContext& context) : m_context(context) {}

    // Called after any change of a line's `onHold`, `incoming` or `inConference`.
    void showLineButton(int line);
    // The idle pictures, whatever the record says.
    void showIdle(int line);

private:
    PhoneContext& m_context;
};

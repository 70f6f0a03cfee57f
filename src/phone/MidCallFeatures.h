#pragma once

class LineButtons;
class PhoneContext;

// Hold, blind transfer, conference, auto answer, do-not-disturb, Play and the account page.
class MidCallFeatures
{
public:
    MidCallFeatures(PhoneContext& context, LineButtons& buttons) : m_context(context), m_buttons(buttons) {}

    // Holds the active line's connected call, or takes it off hold.
    void hold();
    // First press: wait for a transfer target. Any other press leaves transfer mode.
    void transferButton();
    // Joins every connected line into one conference, or breaks it up.
    void conference();
    void toggleAutoAnswer();
    void toggleDoNotDisturb();
    void play();
    void openAccountPage();

    // Ends the conference: every member but the selected line goes on hold, and no line stays a member.
    void dissolveConference();

private:
    void breakUpConference();

    PhoneContext& m_context;
    LineButtons& m_buttons;
};

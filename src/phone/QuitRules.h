#pragma once

class PhoneContext;

// When the phone window's Close, Exit and Escape end the program, and which box stands in the way
// instead: a call on the active line is disconnected first, the user confirms, and nothing happens
// while another box of the window is up.
class QuitRules
{
public:
    // The window's side of leaving.
    class Window
    {
    public:
        virtual ~Window() = default;
        // A side window shows its "Multiple calls" box.
        virtual bool sideWindowBoxOpen() const = 0;
        // Saves the stored files and leaves; does nothing when they cannot be written.
        virtual void saveAndExit() = 0;
    };

    QuitRules(PhoneContext& context, Window& window) : m_context(context), m_window(window) {}

    void close();  // the close button and the desktop's close request
    void exit();   // the menu's Exit
    void escape(); // Escape and F4

private:
    bool askToQuit();
    void leaveUnlessOffered();

    PhoneContext& m_context;
    Window& m_window;
};

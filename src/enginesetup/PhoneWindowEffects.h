#pragma once

#include <QString>

// What the registration-state handler does to the phone window. Called on the window thread.
class PhoneWindowEffects
{
public:
    virtual ~PhoneWindowEffects() = default;

    // A message box with an OK button, owned by the phone window.
    virtual void showMessage(const QString& text) = 0;
    // Ends the phone window's modal run, which ends the program.
    virtual void closePhoneWindow() = 0;
};

#pragma once

#include "enginesetup/PhoneWindowEffects.h"

// The registration-state handler is built before the phone window (the login dialog it serves comes
// first); it reaches the window through this forwarder, which does nothing while no window is set.
class PhoneWindowEffectsForwarder : public PhoneWindowEffects
{
public:
    void setTarget(PhoneWindowEffects* target) { m_target = target; }

    void showMessage(const QString& text) override
    {
        if (m_target)
            m_target->showMessage(text);
    }
    void closePhoneWindow() override
    {
        if (m_target)
            m_target->closePhoneWindow();
    }

private:
    PhoneWindowEffects* m_target = nullptr;
};

#pragma once

#include "enginesetup/PhoneWindowEffects.h"

#include <QObject>
#include <QString>

#include <deque>

class ModalGuard;

// The registration-state handler is built before the phone window (the login dialog it serves comes
// first); it reaches the window through this forwarder, which drops what comes while no window is
// set. While one of the phone window's boxes or its about box is open, what comes waits here and
// runs, in order, once the last box has closed: a refused account's message is read before the
// phone window closes, and "Connection is lost" is not lost.
class PhoneWindowEffectsForwarder : public QObject, public PhoneWindowEffects
{
    Q_OBJECT

public:
    explicit PhoneWindowEffectsForwarder(ModalGuard& boxes);
    ~PhoneWindowEffectsForwarder() override;

    void setTarget(PhoneWindowEffects* target);

    void showMessage(const QString& text) override;
    void closePhoneWindow() override;

private:
    struct Effect
    {
        QString message; // shown when not empty; otherwise the window closes
    };

    void add(Effect effect);
    void runWaiting();

    ModalGuard& m_boxes;
    PhoneWindowEffects* m_target = nullptr;
    std::deque<Effect> m_waiting;
    bool m_running = false;
};

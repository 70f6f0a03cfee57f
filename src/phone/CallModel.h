#pragma once

#include "engine/EngineEvent.h"
#include "engine/EngineEventQueue.h"
#include "phone/CallOperations.h"
#include "phone/CallTimers.h"
#include "phone/EngineEventHandler.h"
#include "phone/LineButtons.h"
#include "phone/LineSelection.h"
#include "phone/MidCallFeatures.h"
#include "phone/NumberEntry.h"
#include "phone/PhoneContext.h"

#include <QPointer>

// The phone window's line and call model, free of widgets: it owns the call state and the parts
// that change it, and takes the engine's call events from the event queue it is attached to. It is
// built before its window, which hands over its view once built.
class CallModel : public EngineEventSink
{
public:
    explicit CallModel(const PhoneServices& services);
    ~CallModel() override;
    CallModel(const CallModel&) = delete;
    CallModel& operator=(const CallModel&) = delete;

    // Call events from `queue` reach this model until it is destroyed, attached elsewhere or loses
    // its view.
    void attachTo(EngineEventQueue& queue);
    // The window's face, timers and balance line, which every operation and event works on.
    void attachView(const CallModelView& view) { m_context.attachView(view); }
    // The window is going: its parts are dropped and no further call event reaches the model.
    void detachView();
    void handleEngineEvent(const EngineEvent& event) override;

    CallState& state() { return m_context.state; }
    const CallState& state() const { return m_context.state; }
    PhoneSession& session() { return m_context.session; }
    // The steps every operation shares, for the window's own boxes and its quit rules.
    PhoneContext& context() { return m_context; }

    // The window opens signed in: the connection counts as never lost, no call feature is on,
    // line 1 alone is checked and the phone is ready.
    void beginOpening();
    // The opening is over: "Ready : " + the user in the status, and the phone ready to call.
    void finishOpening();
    // "Ready : " + the user in the status (a new account took over).
    void showReadyStatus();
    // Any input the window takes while no box is up: the phone counts as ready from then on.
    void windowInput() { m_context.state.phoneReady = true; }

    LineButtons& lineButtons() { return m_buttons; }
    LineSelection& lines() { return m_selection; }
    CallOperations& calls() { return m_calls; }
    MidCallFeatures& features() { return m_features; }
    NumberEntry& numberEntry() { return m_numberEntry; }
    EngineEventHandler& events() { return m_events; }
    CallTimers& timers() { return m_timers; }

private:
    void leaveQueue();

    PhoneContext m_context;
    LineButtons m_buttons;
    MidCallFeatures m_features;
    CallOperations m_calls;
    LineSelection m_selection;
    EngineEventHandler m_events;
    NumberEntry m_numberEntry;
    CallTimers m_timers;
    QPointer<EngineEventQueue> m_queue; // either may go first
};

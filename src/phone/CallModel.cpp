/*
 * Builds the call model's parts, keeps the model the sink of at most one engine event queue, and
 * passes each queued event to the event handler; the opening steps put the call state into the
 * shape of a freshly signed-in window.
 */
#include "phone/CallModel.h"

// Members are built in declaration order, which this list follows, so each part receives
// references only to parts already constructed.
CallModel::CallModel(const PhoneServices& services)
    : m_context(services), m_buttons(m_context), m_features(m_context, m_buttons),
      m_calls(m_context, m_features), m_selection(m_context, m_buttons, m_calls),
      m_events(m_context, m_buttons, m_selection, m_calls, m_features), m_numberEntry(m_context),
      m_timers(m_context, m_calls)
{
}

CallModel::~CallModel()
{
    leaveQueue();
}

void CallModel::detachView()
{
    leaveQueue();
    m_queue = nullptr;
    m_context.detachView();
}

void CallModel::leaveQueue()
{
    // The sink is cleared only while it still points at this model, so a queue since handed to
    // another sink is left alone; m_queue is a QPointer, so a destroyed queue reads as null and is
    // skipped.
    if (m_queue && m_queue->sink() == this)
        m_queue->setSink(nullptr);
}

void CallModel::beginOpening()
{
    PhoneSession& session = m_context.session;
    CallState& state = m_context.state;
    session.connectivityNeverLost = true;
    session.readyStatusShown = true;
    state.phoneReady = true;
    state.autoAnswer = false;
    state.doNotDisturb = false;
    state.transferMode = false;
    state.conferenceActive = false;
    m_context.focusSink();
    state.checkOnly(0);
}

void CallModel::finishOpening()
{
    showReadyStatus();
    m_context.state.phoneReady = true;
}

void CallModel::showReadyStatus()
{
    m_context.setStatus(m_context.session.readyText());
}

void CallModel::attachTo(EngineEventQueue& queue)
{
    if (m_queue != &queue)
        leaveQueue();
    m_queue = &queue;
    queue.setSink(this);
}

void CallModel::handleEngineEvent(const EngineEvent& event)
{
    m_events.handleEngineEvent(event);
}

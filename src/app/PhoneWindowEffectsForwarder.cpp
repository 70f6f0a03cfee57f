#include "app/PhoneWindowEffectsForwarder.h"

#include "phone/ModalGuard.h"

#include <QScopedValueRollback>

PhoneWindowEffectsForwarder::PhoneWindowEffectsForwarder(ModalGuard& boxes) : m_boxes(boxes)
{
    // Run from the event loop, not inside the closing box's operation, which may have steps left.
    m_boxes.setReleased([this] {
        QMetaObject::invokeMethod(
            this, [this] { runWaiting(); }, Qt::QueuedConnection);
    });
}

PhoneWindowEffectsForwarder::~PhoneWindowEffectsForwarder()
{
    m_boxes.setReleased({});
}

void PhoneWindowEffectsForwarder::setTarget(PhoneWindowEffects* target)
{
    m_target = target;
    if (!m_target)
        m_waiting.clear();
}

void PhoneWindowEffectsForwarder::showMessage(const QString& text)
{
    add(Effect{text});
}

void PhoneWindowEffectsForwarder::closePhoneWindow()
{
    add(Effect{});
}

void PhoneWindowEffectsForwarder::add(Effect effect)
{
    if (!m_target)
        return;
    m_waiting.push_back(std::move(effect));
    runWaiting();
}

void PhoneWindowEffectsForwarder::runWaiting()
{
    // A message's own box runs a loop of its own: what waits behind it keeps waiting for it.
    if (m_running)
        return;
    QScopedValueRollback running(m_running, true);
    while (m_target && !m_boxes.isSet() && !m_waiting.empty()) {
        const Effect next = m_waiting.front();
        m_waiting.pop_front();
        if (next.message.isEmpty())
            m_target->closePhoneWindow();
        else
            m_target->showMessage(next.message);
    }
}

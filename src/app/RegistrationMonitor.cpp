#include "app/RegistrationMonitor.h"

void RegistrationMonitor::onRegistrationState(int sipStatus)
{
    m_lastStatus = sipStatus;
    // Runs on the engine's thread: the signal crosses to the window thread queued.
    QMetaObject::invokeMethod(this, [this, sipStatus] { Q_EMIT statusChanged(sipStatus); }, Qt::QueuedConnection);
}

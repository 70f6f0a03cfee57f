#include "phone/TransferLegs.h"

#include "engine/EngineApi.h"
#include "phone/CallRoute.h"
#include "phone/LinkNumber.h"
#include "phone/MidCallFeatures.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneContext.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

// The other party's transfer request would place a call that the subscriber pays for: only the
// user's yes places it, auto answer or not, and the box names the target and what it may cost. A
// request the phone cannot put to the user (no connected call of its own for it, a transfer already
// under way, another box open, a target that is no number to call) is refused.
void TransferLegs::onTransferRequest(int callId, const QString& target)
{
    CallState& state = m_context.state;
    EngineApi& engine = m_context.services.engine;
    const int owner = state.lineOwning(callId);
    const LinkNumber number = farEndNumber(target, m_context.session.homeRegion);
    const LineRecord* line = owner < 0 ? nullptr : &state.lineTable[owner];
    if (!line || !line->connected() || line->transferCallId != -1 || !line->transferTarget.isEmpty() ||
        !number.accepted() || m_context.services.modalGuard.isSet()) {
        engine.answerTransferRequest(callId, false);
        return;
    }
    // The leg goes to the address as the far end wrote it: a host other than the service's is named.
    const QString host =
        target.section(QLatin1Char('@'), 1).section(QRegularExpression(QStringLiteral("[;?>]")), 0, 0);
    const QString where = host.compare(m_context.session.registrarAddress, Qt::CaseInsensitive) == 0
                              ? QString()
                              : QStringLiteral(" at ") + host;
    const QString cost =
        number.cost == NumberCost::Ordinary
            ? QString()
            : QStringLiteral(", %1, which may cost more than a usual call").arg(costDescription(number.cost));
    const bool accepted =
        m_context.confirmBox(QStringLiteral("The other party asks to transfer this call to %1%2%3.\nCall %1?")
                                 .arg(number.number, where, cost),
                             QStringLiteral("Transfer Request"));
    engine.answerTransferRequest(callId, accepted);
    if (accepted)
        state.lineTable[owner].transferTarget = number.number;
}

void TransferLegs::legState(const CallRoute& route, int callId, QuarnCallState event, bool encrypted)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    qCDebug(lcEngine).noquote() << QStringLiteral("line %1, call %2: state %3 of %4")
                                       .arg(route.line + 1)
                                       .arg(callId)
                                       .arg(int(event))
                                       .arg(route.leg() ? QStringLiteral("its transfer leg")
                                                        : QStringLiteral("its own call, the leg stays"));
    switch (event) {
    case QUARN_CALL_CALLING:
        line.captionText = QStringLiteral("Transfering...");
        if (route.selected())
            m_context.setCaption(line.captionText);
        break;
    case QUARN_CALL_ANSWERED:
        // The transfer target answered: the line's own call has done its part.
        m_context.services.engine.releaseCall(line.callId);
        break;
    case QUARN_CALL_CONNECTED:
        legConnected(route, callId, encrypted);
        break;
    case QUARN_CALL_ENDED:
        if (route.leg())
            legEnded(route);
        else
            callEndedBeforeLeg(route);
        break;
    case QUARN_CALL_INCOMING:
    case QUARN_CALL_RINGING:
        break;
    }
}

// The leg takes the line over; on a line the user has left it then connects as the line's own call
// (EngineEventHandler).
void TransferLegs::legConnected(const CallRoute& route, int callId, bool encrypted)
{
    CallState& state = m_context.state;
    LineRecord& line = state.lineTable[route.line];
    line.callId = callId;
    line.transferCallId = -1;
    const bool agreed = legTakesOver(line);
    line.transferSent = false;
    line.captionText = QStringLiteral("Transfer Succed...");
    if (!route.selected())
        return;
    line.encrypted = encrypted;
    if (agreed)
        state.dialString = line.dialedNumber; // the number display shows whom the line now calls
    m_context.setStatus(line.statusText());
    state.balanceRefreshDue = true;
    m_context.setCaption(line.captionText);
    if (m_context.transferButtonDown())
        m_features.transferButton();
}

// The leg ended before it connected: the line keeps its call. A leg left behind on a line the user
// has left would belong to no line and keep the line's next call from being held when the user
// switches away.
void TransferLegs::legEnded(const CallRoute& route)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    line.captionText = QStringLiteral("Transfer Failed...");
    line.transferCallId = -1;
    line.transferTarget.clear();
    line.transferSent = false;
    if (!route.selected())
        return;
    m_context.setCaption(line.captionText);
    if (m_context.transferButtonDown())
        m_features.transferButton();
}

// The line's own call ended while the transfer leg lives on: the leg becomes the line's call.
void TransferLegs::callEndedBeforeLeg(const CallRoute& route)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    if (route.selected())
        m_context.setCaption(QStringLiteral("Transfering..."));
    else
        line.captionText = QStringLiteral("Transfering...");
    line.callId = line.transferCallId;
    line.transferCallId = -1;
}

// The leg the user agreed to is a call the subscriber placed: once it takes the line over, the line's
// call is logged as a call dialled to the target.
bool TransferLegs::legTakesOver(LineRecord& line)
{
    if (line.transferTarget.isEmpty())
        return false;
    line.direction = 'C';
    line.dialedNumber = line.transferTarget;
    line.callerNumber.clear();
    line.callerName.clear();
    line.transferTarget.clear();
    return true;
}

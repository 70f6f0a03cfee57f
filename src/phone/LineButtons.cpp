#include "phone/LineButtons.h"

#include "phone/PhoneContext.h"
#include "phone/PhoneView.h"

void LineButtons::showLineButton(int line)
{
    const LineRecord& record = m_context.state.lineTable[line];
    // The looks overrule each other in this order: hold, then an offered call, then the conference.
    // The idle tool-tip has no space before the digit, unlike the one line selection writes.
    LineButtonImage image = LineButtonImage::Idle;
    QString toolTip = QStringLiteral("Line") + QString::number(line + 1);
    if (record.onHold) {
        image = LineButtonImage::OnHold;
        toolTip = QStringLiteral("ON HOLD");
    }
    if (record.incoming()) {
        image = LineButtonImage::Incoming;
        toolTip = QStringLiteral("INCOMING CALL");
    }
    if (record.inConference) {
        if (record.onHold) {
            toolTip = QStringLiteral("Conferece on hold"); // keeps the picture it has
        } else {
            image = LineButtonImage::Conference;
            toolTip = QStringLiteral("On Conference");
        }
    }
    PhoneView& view = m_context.view();
    view.setLineButtonToolTip(line, toolTip);
    view.setLineButtonImage(line, image);
}

void LineButtons::showIdle(int line)
{
    m_context.view().setLineButtonImage(line, LineButtonImage::Idle);
}

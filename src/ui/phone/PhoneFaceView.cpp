// The call model's view on the phone window's face.
#include "ui/phone/PhoneFaceView.h"

#include "common/BrowserOpener.h"
#include "ui/CentredDialog.h"
#include "ui/SideWindows.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/phone/PhoneFace.h"

#include <QApplication>
#include <QFileDialog>
#include <QScopedValueRollback>

#include <array>

namespace {

// The pictures of each line for the roles the call model asks for.
struct LinePictures
{
    // Numbers that name the line's idle and highlighted pictures, passed together to setPictures
    // for LineButtonImage::Idle.
    int idle;
    int idleHighlighted;
    // Named pictures; each is passed as both the normal and the highlighted picture, so a held or
    // ringing line looks the same under the pointer.
    QString onHold;
    QString incoming;
};

// One row per line button, indexed by the 0-based line number that the call model passes to
// setLineButtonImage.
const LinePictures linePictures[kLineCount] = {
    {157, 193, QStringLiteral("269"), QStringLiteral("257")},
    {158, 194, QStringLiteral("268"), QStringLiteral("267")},
    {159, 195, QStringLiteral("286"), QStringLiteral("285")},
    {160, 190, QStringLiteral("288"), QStringLiteral("287")},
    {161, 191, QStringLiteral("LINEHOLD5"), QStringLiteral("LINEINCOMING5")},
    {156, 192, QStringLiteral("LINEHOLD6"), QStringLiteral("LINEINCOMING6")},
};

// Colour of a line button's state mark. LineMark::None, and any value not listed, gives a
// default-constructed, invalid QColor.
QColor markColour(LineMark mark)
{
    switch (mark) {
    case LineMark::Connected:
        return QColor(0x2e, 0x9d, 0x48);
    case LineMark::UnderWay:
        return QColor(0x3f, 0x86, 0xd4);
    case LineMark::None:
        break;
    }
    return QColor();
}

// Guards every index into m_face.lines and linePictures, so a bad line number from the model is
// ignored rather than read out of range.
bool isLine(int line)
{
    return line >= 0 && line < kLineCount;
}

} // namespace

// The array's order must match PhoneLabel's order. std::array::at throws std::out_of_range for a
// value past the eighth. Footer and balance are not among the eight.
CKivLabel* PhoneFaceView::label(PhoneLabel which) const
{
    // In the order of PhoneLabel.
    const std::array<CKivLabel*, 8> labels{m_face.status,    m_face.number,    m_face.phoneName,
                                           m_face.callTimer, m_face.caption,   m_face.internet,
                                           m_face.playFile,  m_face.encryption};
    return labels.at(static_cast<std::size_t>(which));
}

// Same rule as label(): the order follows PhoneButton, and at() throws past the eighth entry.
QAbstractButton* PhoneFaceView::button(PhoneButton which) const
{
    // In the order of PhoneButton.
    const std::array<QAbstractButton*, 8> buttons{m_face.call,         m_face.end,        m_face.hold,
                                                  m_face.transfer,     m_face.conference, m_face.autoAnswer,
                                                  m_face.doNotDisturb, m_face.play};
    return buttons.at(static_cast<std::size_t>(which));
}

void PhoneFaceView::setLabelText(PhoneLabel which, const QString& text)
{
    label(which)->setText(text);
    // The status follows every step of a call: the line buttons' marks follow with it.
    if (which == PhoneLabel::Status)
        showLineMarks();
}

// Coalesces any number of calls within one operation into a single deferred pass. Nothing is
// scheduled while no line table is set.
void PhoneFaceView::showLineMarks()
{
    // Once the operation that changed the status has set the line's flags too.
    if (m_lineMarksDue || !m_lines)
        return;
    m_lineMarksDue = true;
    // A queued call runs from the event loop after the current operation returns, so each line's
    // mark() is read once all its flags are set. With the window as context, the call is dropped
    // if the window is destroyed first.
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            // Cleared before the pass, so a status change made afterwards schedules a fresh pass.
            m_lineMarksDue = false;
            for (int n = 0; n < kLineCount; ++n)
                m_face.lines[n]->setStateMark(markColour((*m_lines)[n].mark()));
        },
        Qt::QueuedConnection);
}

QString PhoneFaceView::labelText(PhoneLabel which) const
{
    return label(which)->text();
}

void PhoneFaceView::setLabelVisible(PhoneLabel which, bool visible)
{
    label(which)->setVisible(visible);
}

void PhoneFaceView::setButtonEnabled(PhoneButton which, bool enabled)
{
    button(which)->setEnabled(enabled);
}

void PhoneFaceView::setButtonChecked(PhoneButton which, bool checked)
{
    QAbstractButton* target = button(which);
    // For the rest of this scope, settingChecks() is true, so toggle handlers can tell a
    // model-driven change from a click. The previous value comes back on return.
    const QScopedValueRollback<bool> fromModel(m_settingChecks, true);
    // A button that is not checkable ignores setChecked, so it is made checkable first.
    target->setCheckable(true);
    target->setChecked(checked);
}

bool PhoneFaceView::isButtonChecked(PhoneButton which) const
{
    return button(which)->isChecked();
}

void PhoneFaceView::setButtonText(PhoneButton which, const QString& text)
{
    button(which)->setText(text);
}

QString PhoneFaceView::buttonText(PhoneButton which) const
{
    return button(which)->text();
}

void PhoneFaceView::setHoldButtonImages(HoldButtonImages images)
{
    if (images == HoldButtonImages::Standard)
        m_face.hold->setPictures(211, 206);
    else
        m_face.hold->setPictures(206, 206);
}

void PhoneFaceView::setLineButtonImage(int line, LineButtonImage image)
{
    if (!isLine(line))
        return;
    CheckPictureButton* target = m_face.lines[line];
    const LinePictures& pictures = linePictures[line];
    // Line pictures change along with the call's state, so the marks are refreshed too.
    showLineMarks();
    switch (image) {
    case LineButtonImage::Idle:
        target->setPictures(pictures.idle, pictures.idleHighlighted);
        break;
    case LineButtonImage::OnHold:
        target->setPictures(pictures.onHold, pictures.onHold);
        break;
    case LineButtonImage::Incoming:
        target->setPictures(pictures.incoming, pictures.incoming);
        break;
    case LineButtonImage::Conference: {
        // Its own colour, so a member of the conference is seen at a glance.
        const QString conference = QStringLiteral("LINECONF%1").arg(line + 1);
        target->setPictures(conference, conference);
        break;
    }
    }
}

void PhoneFaceView::setLineButtonToolTip(int line, const QString& toolTip)
{
    if (isLine(line))
        m_face.lines[line]->setToolTip(toolTip);
}

void PhoneFaceView::setLineChecked(int line, bool checked)
{
    if (isLine(line)) {
        const QScopedValueRollback<bool> fromModel(m_settingChecks, true);
        m_face.lines[line]->setChecked(checked);
    }
}

bool PhoneFaceView::isLineChecked(int line) const
{
    // An out-of-range line counts as unchecked.
    return isLine(line) && m_face.lines[line]->isChecked();
}

void PhoneFaceView::showKeypad()
{
    // All twelve dial keys are enabled and shown, and after them the call, recent-calls, menu,
    // account, contacts and back controls.
    for (SkinButton* key : m_face.dialPad) {
        key->setEnabled(true);
        key->show();
    }
    for (QWidget* control : {static_cast<QWidget*>(m_face.call), static_cast<QWidget*>(m_face.recentCalls),
                             static_cast<QWidget*>(m_face.menu), static_cast<QWidget*>(m_face.account),
                             static_cast<QWidget*>(m_face.contacts), static_cast<QWidget*>(m_face.back)}) {
        control->setEnabled(true);
        control->show();
    }
}

void PhoneFaceView::focusSink()
{
    m_face.focusSink->setFocus();
}

void PhoneFaceView::hideSideWindows()
{
    if (m_sideWindows)
        m_sideWindows->hideAll();
}

void PhoneFaceView::flashWindow()
{
    // Asks the desktop to draw attention to the window for 500 ms. Qt does nothing here when the
    // window is already active.
    QApplication::alert(&m_window, 500);
}

void PhoneFaceView::openAddress(const QUrl& address)
{
    // The scheme is compared in lower case, so "HTTPS" passes too. Any other scheme, or no browser
    // opener, opens nothing.
    const QString scheme = address.scheme().toLower();
    if (m_browser && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        m_browser->open(address);
}

QString PhoneFaceView::chooseSoundFile()
{
    CentredDialog<QFileDialog> dialog(&m_window);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // Cancelling, or accepting with no file, returns an empty string.
    if (dialog.exec() != QFileDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the file's name is returned; its folder is dropped.
    return QFileInfo(dialog.selectedFiles().constFirst()).fileName();
}

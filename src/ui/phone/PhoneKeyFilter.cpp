// The phone window's keyboard: Escape, the F-keys, Tab, Enter, the Alt table and typed characters.
#include "ui/phone/PhoneKeyFilter.h"

#include "ui/controls/AccessibleButton.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include <algorithm>

PhoneKeyFilter::PhoneKeyFilter(CKivSoftPhoneDlg& window) : m_window(window)
{
    qApp->installEventFilter(this);
}

PhoneKeyFilter::~PhoneKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool PhoneKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_window || m_window.exits().leaving())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &m_window)
        return false;

    m_window.model().windowInput();
    if (!m_firstMessageSeen) {
        m_firstMessageSeen = true;
        focusAccountField(m_window.face().brandPinField);
    }
    // A key goes to the focused control first and then up through its parents: it is handled
    // once, where it first arrives.
    QWidget* keyTarget = m_window.focusWidget() ? m_window.focusWidget() : &m_window;
    if (event->type() == QEvent::KeyPress && widget == keyTarget)
        return preprocessKey(static_cast<QKeyEvent*>(event));
    return false;
}

bool PhoneKeyFilter::preprocessKey(QKeyEvent* key)
{
    CallModel& model = m_window.model();
    const int code = key->key();
    if (code == Qt::Key_Escape || code == Qt::Key_F4) {
        m_window.exits().escapeCommand();
        return true;
    }
    if (code == Qt::Key_Tab || code == Qt::Key_Backtab) {
        tabCycle(code == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }

    m_window.view().focusSink();
    if (code >= Qt::Key_F1 && code <= Qt::Key_F6) {
        model.lines().checkOnly(code - Qt::Key_F1);
        return code == Qt::Key_F1;
    }
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        // A held Enter repeats: only the press calls or ends, so that holding it neither ends the
        // call it has just placed nor opens box after box.
        if (!key->isAutoRepeat())
            model.calls().enterPressed();
        return true;
    }
    if (shortcutKey(key))
        return true;
    const QString text = key->text();
    if (text.size() == 1 && !key->modifiers().testFlag(Qt::ControlModifier))
        return model.numberEntry().typed(text.front());
    return false;
}

QList<std::pair<int, QAbstractButton*>> PhoneKeyFilter::shortcutButtons() const
{
    const PhoneFace& face = m_window.face();
    QList<std::pair<int, QAbstractButton*>> keys{
        {Qt::Key_H, face.hold},       {Qt::Key_T, face.transfer},     {Qt::Key_C, face.conference},
        {Qt::Key_A, face.autoAnswer}, {Qt::Key_D, face.doNotDisturb}, {Qt::Key_R, face.recentCalls},
        {Qt::Key_K, face.contacts},   {Qt::Key_M, face.menu},         {Qt::Key_P, face.account},
        {Qt::Key_E, face.end},        {Qt::Key_N, face.minimize},
    };
    for (int line = 0; line < face.lines.size(); ++line)
        keys.append({Qt::Key_1 + line, face.lines[line]});
    return keys;
}

void PhoneKeyFilter::describeShortcuts()
{
    for (const auto& [shortcut, button] : shortcutButtons()) {
        const QKeySequence keys(Qt::ALT | Qt::Key(shortcut));
        button->setAccessibleDescription(keys.toString(QKeySequence::NativeText));
        setAccessibleKeyBinding(*button, keys);
    }
}

QString PhoneKeyFilter::keysHelp() const
{
    QStringList keys{QStringLiteral("Digits, * and # type the number"),
                     QStringLiteral("Enter calls or hangs up"), QStringLiteral("Escape or F4 closes")};
    QList<std::pair<int, QAbstractButton*>> buttons = shortcutButtons();
    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [shortcut, button] : buttons)
        keys << QStringLiteral("%1 %2").arg(accessibleKeyBinding(*button), button->accessibleName());
    return QStringLiteral("Keys: %1.").arg(keys.join(QStringLiteral(", ")));
}

// Alt + a letter or digit reaches every button on the face, since Tab does not move through them.
bool PhoneKeyFilter::shortcutKey(QKeyEvent* key)
{
    if (!key->modifiers().testFlag(Qt::AltModifier))
        return false;
    for (const auto& [shortcut, button] : shortcutButtons()) {
        if (key->key() == shortcut) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return false;
}

void PhoneKeyFilter::tabCycle(bool shiftHeld)
{
    if (shiftHeld)
        m_window.model().context().showBox(QStringLiteral("Shif+Tab is not working on this page"));
    const PhoneFace& face = m_window.face();
    const QList<QWidget*> cycle{face.brandPinField, face.userNameField, face.passwordField,
                                face.savePasswordBox};
    m_tabPosition = (m_tabPosition + 1) % cycle.size();
    focusAccountField(cycle[m_tabPosition]);
}

void PhoneKeyFilter::focusAccountField(QWidget* field)
{
    // The account fields are kept out of view: a hidden field given the focus would swallow
    // every key, so the focus only moves to a field that is shown.
    if (field->isHidden())
        return;
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

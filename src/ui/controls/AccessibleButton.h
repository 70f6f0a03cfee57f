#pragma once

#include <QString>

class QAbstractButton;
class QKeySequence;

// The kit's picture buttons as assistive technology meets them: what Qt gives any button (its role,
// name, checked state, and press or toggle), and the key that presses it, which a screen reader
// reads as the control's key binding (AT-SPI GetKeyBinding). Qt's own button knows only a shortcut
// of its own there; the phone window's Alt keys are handled by its key filter instead, so the key is
// told here. Installed by the first picture button made; safe to call more than once.
void registerAccessibleButtons();

// The key that presses `button`, for assistive technology; an empty sequence takes it away.
void setAccessibleKeyBinding(QAbstractButton& button, const QKeySequence& keys);
// That key as a screen reader is told it ("Alt+H"), or empty.
QString accessibleKeyBinding(const QAbstractButton& button);

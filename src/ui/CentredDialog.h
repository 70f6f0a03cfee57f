#pragma once

#include <QShowEvent>

class QWidget;

// Moves a dialog or box so that it stands centred over the window it belongs to (its parent's
// window, shown or placed for showing), or over the middle of the screen when it has none, kept
// on that screen. The position is the program's own, so a window manager keeps it instead of
// placing the window by its own rules (some put every new window at the screen's top-left).
void centreOverParent(QWidget& dialog);

// A dialog of any kind that opens centred over its parent. Placed once its size is final: a
// message box only sizes itself when it is shown.
template <class Dialog> class CentredDialog : public Dialog
{
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        Dialog::showEvent(event);
        centreOverParent(*this);
    }
};

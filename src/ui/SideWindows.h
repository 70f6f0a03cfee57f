#pragma once

#include <QPoint>

// The recent-calls and contacts windows as the phone window drives them. Both are created hidden
// with the phone window and live as long as it does; the phone window decides where they appear.
class SideWindows
{
public:
    virtual ~SideWindows() = default;

    // Shows the window with its top-left corner at `topLeft` (buttons 1231 and 1233).
    virtual void showRecentCallsAt(const QPoint& topLeft) = 0;
    virtual void showContactsAt(const QPoint& topLeft) = 0;

    // Shows the window where it last was (buttons 1155 "<<" and 1090 ">>").
    virtual void showRecentCalls() = 0;
    virtual void showContacts() = 0;

    // Hides both; the phone window does this before each of its message boxes.
    virtual void hideAll() = 0;

    // True while either window shows its "Multiple calls are not allowed in the application" box;
    // About, Exit and Account Login do nothing meanwhile.
    virtual bool multipleCallsBoxOpen() const = 0;
};

#pragma once

class QWidget;

// Throws away at most `limit` mouse and key events already queued for `window` or its children
// (clicks and key presses made while the phone was busy), so that they are not replayed. Other
// events, and other windows' input, are delivered as usual.
void discardPendingInput(QWidget* window, int limit);

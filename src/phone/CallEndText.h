#pragma once

#include <QString>

// The status line's words for a call that ended for a reason the engine told (a far end's refusal or
// lost media), or an empty text for an ordinary end and for reasons the phone has no words for.
QString callEndText(int reason);

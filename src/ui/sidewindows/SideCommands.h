#pragma once

#include "phone/PhoneTexts.h"

#include <QString>

class Prompter;
class SideWindowHost;

// The texts and the checks both side windows make before they place a call through the phone
// window.
inline const QString noItemSelectedText = QStringLiteral("No Item Selected, First Select an Item");
inline const QString multipleCallsText = QStringLiteral("Multiple calls are not allowed in the application");

// True when a call may be placed now; otherwise shows why and returns false. `boxOpen` is set
// while the "Multiple calls" box is up (the phone window holds back its own boxes meanwhile).
bool mayPlaceCall(SideWindowHost& host, Prompter& prompter, bool& boxOpen);

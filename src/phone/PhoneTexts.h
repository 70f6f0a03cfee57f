#pragma once

#include <QString>

// The box every call path shows when the phone is asked to call before it is registered.
inline const QString notRegisteredText = QStringLiteral("You are not Registered");

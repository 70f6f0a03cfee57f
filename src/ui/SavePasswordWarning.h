#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class SecretStore;

// Ticking "Save Password" on a desktop without a Secret Service (no keyring answers): the password
// cannot be kept, and the user is told so at once rather than finding it gone at the next start.
void warnWhenPasswordCannotBeKept(QAbstractButton& box, SecretStore& secrets,
                                  std::function<void(const QString& text)> tell);

// The text of that box.
QString passwordCannotBeKeptText();

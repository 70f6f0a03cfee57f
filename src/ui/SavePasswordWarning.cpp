#include "ui/SavePasswordWarning.h"

#include "storage/SecretStore.h"

#include <QAbstractButton>

QString passwordCannotBeKeptText()
{
    return QStringLiteral(
        "The password cannot be saved: no keyring (Secret Service) answers on this desktop.\n"
        "You will be asked for it at the next start.");
}

void warnWhenPasswordCannotBeKept(QAbstractButton& box, SecretStore& secrets,
                                  std::function<void(const QString& text)> tell)
{
    // Only the user's tick asks: a box set from the stored account stays quiet.
    QObject::connect(&box, &QAbstractButton::clicked, &box, [&secrets, tell = std::move(tell)](bool checked) {
        if (checked && !secrets.lookupKey())
            tell(passwordCannotBeKeptText());
    });
}

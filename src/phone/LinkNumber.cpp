#include "phone/LinkNumber.h"

#include "phone/CallOperations.h"
#include "phone/NumberCost.h"
#include "phone/NumberEntry.h"

#include <QUrl>

namespace {

LinkNumber refused(const QString& box)
{
    return LinkNumber{QString(), NumberCost::Ordinary, box};
}

// The user part of a sip: or sips: address: before the host, without a password, parameters or
// headers. "sip:100" (no host) is the user part alone.
QString sipUser(QString rest)
{
    rest = rest.section(QLatin1Char('?'), 0, 0);
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0)
        rest.truncate(at);
    return rest.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
}

// The number of a tel: address: without its parameters and the visual separators the format allows.
QString telNumber(const QString& rest)
{
    QString number = rest.section(QLatin1Char(';'), 0, 0);
    static const QString separators = QStringLiteral("-.()");
    number.removeIf([](QChar c) { return separators.contains(c); });
    return number;
}

} // namespace

LinkNumber linkNumber(const QString& address, const QString& homeRegion)
{
    const QString invalid = QStringLiteral("Please enter a valid Phone Number");
    const QString trimmed = address.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return refused(invalid);
    const QString scheme = trimmed.left(colon).toLower();
    QString rest = trimmed.mid(colon + 1);
    if (rest.startsWith(QStringLiteral("//")))
        rest.remove(0, 2);

    QString encoded;
    if (scheme == QStringLiteral("sip") || scheme == QStringLiteral("sips"))
        encoded = sipUser(rest);
    else if (scheme == QStringLiteral("tel"))
        encoded = telNumber(rest);
    else
        return refused(invalid);

    // Escapes are decoded first, so that an escaped character is checked like the character itself.
    const QString decoded = QUrl::fromPercentEncoding(encoded.toUtf8());
    if (decoded.isEmpty())
        return refused(QStringLiteral("Please Enter Phone Number"));
    for (QChar c : decoded) {
        if (!c.isPrint())
            return refused(invalid);
    }
    const ReadNumber read = readNumber(decoded, homeRegion);
    if (read.number.isEmpty() || !CallOperations::isValidNumber(read.number))
        return refused(invalid);
    if (read.number.size() > NumberEntry::kMaxDigits)
        return refused(QStringLiteral("You can enter upto 25 digits"));
    return LinkNumber{read.number, read.cost, QString()};
}

LinkNumber farEndNumber(const QString& target, const QString& homeRegion)
{
    if (!target.contains(QLatin1Char('@')))
        return LinkNumber{QString(), NumberCost::Ordinary,
                          QStringLiteral("Please enter a valid Phone Number")};
    return linkNumber(target, homeRegion);
}

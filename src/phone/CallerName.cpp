/*
 * Makes a far-end display name plain, one-line text for display.
 */
#include "phone/CallerName.h"

#include <QList>

QString shownCallerName(const QString& displayName)
{
    QList<char32_t> shown;
    bool space = false;
    for (const char32_t c : displayName.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            // Space is marked only after something has been kept, so leading white space is
            // dropped. Trailing white space is never written, since a space is added only before
            // the next kept character.
            space = !shown.isEmpty();
            continue;
        }
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned ||
            category == QChar::Other_PrivateUse)
            continue;
        if (space)
            shown.append(U' ');
        space = false;
        shown.append(c);
    }
    if (shown.size() <= kCallerNameShownLength)
        return QString::fromUcs4(shown.constData(), shown.size());
    // A 45-character name becomes its first 39 characters, trimmed, plus "…", so 40 at most.
    return QString::fromUcs4(shown.constData(), kCallerNameShownLength - 1).trimmed() + QChar(0x2026);
}

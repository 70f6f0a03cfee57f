#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A parsed provisioning reply: the members of its JSON object that are strings. A member that is
// missing or holds another JSON type reads as the empty string; a reply that is not a JSON object
// has no members at all, and neither has one nested deeper than a reply ever needs.
class ProvisioningReply
{
public:
    ProvisioningReply() = default;

    // Parses the unscrambled reply as a zero-terminated JSON text in the locale's encoding.
    static ProvisioningReply parse(const QByteArray& text);

    QString value(const QString& member) const { return m_members.value(member); }
    QString value(const char* member) const { return value(QString::fromLatin1(member)); }
    bool isEmpty() const { return m_members.isEmpty(); }

private:
    QHash<QString, QString> m_members;
};

// Number conversions of the reply's texts.
namespace ReplyNumbers {

// Optional leading blanks, an optional sign, then digits; 0 when there are none. Values beyond the
// range of int are held at its ends.
int decimal(const QString& text);

// The field of up to 3 characters starting at `position` (shorter where the text ends), converted
// as above.
int field(const QString& text, int position);

} // namespace ReplyNumbers

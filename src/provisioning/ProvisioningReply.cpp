#include "provisioning/ProvisioningReply.h"

#include "provisioning/BoundedJson.h"

#include <algorithm>
#include <limits>

ProvisioningReply ProvisioningReply::parse(const QByteArray& text)
{
    ProvisioningReply reply;
    rapidjson::Document document;
    // QByteArray keeps a terminating zero after its bytes: the text ends at the first zero byte.
    if (!BoundedJson::parse(document, text.constData()) || !document.IsObject())
        return reply;
    // Indexed rather than iterated: RapidJSON's iterator comparison is ambiguous to C++20 clang.
    const auto members = document.MemberBegin();
    for (rapidjson::SizeType n = 0; n < document.MemberCount(); ++n) {
        const auto& member = members[n];
        if (!member.name.IsString() || !member.value.IsString())
            continue;
        const QString name = QString::fromLocal8Bit(member.name.GetString(), member.name.GetStringLength());
        // A name given twice keeps its first value, as a lookup by name finds the first.
        if (!reply.m_members.contains(name))
            reply.m_members.insert(
                name, QString::fromLocal8Bit(member.value.GetString(), member.value.GetStringLength()));
    }
    return reply;
}

namespace ReplyNumbers {

int decimal(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == QLatin1Char(' ') || (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = qMin(limit, value * 10 + (text[i].unicode() - '0'));
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int field(const QString& text, int position)
{
    return decimal(text.mid(position, 3));
}

} // namespace ReplyNumbers

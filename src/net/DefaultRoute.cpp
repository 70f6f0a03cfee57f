#include "net/DefaultRoute.h"

#include <QFile>
#include <QList>

namespace {

constexpr unsigned routeUp = 0x0001;
constexpr unsigned routeReject = 0x0200;

QByteArray readTable(const QString& path)
{
    // The kernel reports these files with size 0: read until the end rather than by size.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned hexField(const QByteArray& field)
{
    bool ok = false;
    const unsigned value = field.toUInt(&ok, 16);
    return ok ? value : 0;
}

bool isUsable(unsigned flags)
{
    return (flags & routeUp) && !(flags & routeReject);
}

} // namespace

DefaultRoute::DefaultRoute(QString ipv4RouteTable, QString ipv6RouteTable)
    : m_ipv4RouteTable(std::move(ipv4RouteTable)), m_ipv6RouteTable(std::move(ipv6RouteTable))
{
}

bool DefaultRoute::hasIpv4DefaultRoute(const QByteArray& table)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the header.
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8 || fields[0] == "lo")
            continue;
        if (hexField(fields[1]) == 0 && hexField(fields[7]) == 0 && isUsable(hexField(fields[3])))
            return true;
    }
    return false;
}

bool DefaultRoute::hasIpv6DefaultRoute(const QByteArray& table)
{
    // Destination, prefix length, source, source prefix, next hop, metric, refcount, use, flags, iface.
    // The kernel keeps an unreachable default route on "lo"; it is marked as a reject route.
    const QByteArray anyAddress(32, '0');
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10 || fields[9] == "lo")
            continue;
        if (fields[0] == anyAddress && hexField(fields[1]) == 0 && isUsable(hexField(fields[8])))
            return true;
    }
    return false;
}

bool DefaultRoute::exists() const
{
    return hasIpv4DefaultRoute(readTable(m_ipv4RouteTable)) ||
           hasIpv6DefaultRoute(readTable(m_ipv6RouteTable));
}

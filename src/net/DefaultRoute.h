#pragma once

#include <QByteArray>
#include <QString>

// Whether this machine has a default route, read from the kernel's IPv4 and IPv6 routing tables.
// Cheap and never touches the network: the phone window polls it every second.
class DefaultRoute
{
public:
    explicit DefaultRoute(QString ipv4RouteTable = QStringLiteral("/proc/net/route"),
                          QString ipv6RouteTable = QStringLiteral("/proc/net/ipv6_route"));

    bool exists() const;

    // Whether the tables' texts hold a usable default route.
    static bool hasIpv4DefaultRoute(const QByteArray& table);
    static bool hasIpv6DefaultRoute(const QByteArray& table);

private:
    QString m_ipv4RouteTable;
    QString m_ipv6RouteTable;
};

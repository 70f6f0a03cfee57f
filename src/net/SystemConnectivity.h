#pragma once

#include "net/Connectivity.h"

#include <QByteArray>
#include <QString>

class HttpClient;

// Connectivity of this machine. The connected state is read from the kernel's IPv4 and IPv6 routing
// tables; the site check connects to `siteUrl` (TLS and certificate check included for https).
class SystemConnectivity : public Connectivity
{
public:
    SystemConnectivity(HttpClient& http, QByteArray siteUrl, int siteTimeoutMs = 5000,
                       QString ipv4RouteTable = QStringLiteral("/proc/net/route"),
                       QString ipv6RouteTable = QStringLiteral("/proc/net/ipv6_route"));

    bool isConnected() override;
    bool checkSite() override;

    // Whether the tables' texts hold a usable default route.
    static bool hasIpv4DefaultRoute(const QByteArray& table);
    static bool hasIpv6DefaultRoute(const QByteArray& table);

private:
    HttpClient& m_http;
    QByteArray m_siteUrl;
    int m_siteTimeoutMs;
    QString m_ipv4RouteTable;
    QString m_ipv6RouteTable;
};

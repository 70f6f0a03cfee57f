#pragma once

#include <string>

// What the phone asks for when it registers an account, with the numbers brought into the ranges
// the engine can use: the provisioning server's values reach here unchecked.
struct AccountSettings
{
    std::string identity;
    std::string registrar;
    std::string realm;
    std::string user;
    std::string password;
    std::string proxy;
    int expiry = 0;
    int firstRtpPort = 0; // 0: any free port
    int keepAlive = 0;    // seconds; 0: no keep-alive
    bool udp = true;
    bool tls = false; // over TLS, the server's certificate checked (then `udp` does not count)

    static constexpr int MaxKeepAlive = 3600;
    static constexpr int DefaultExpiry = 3600;
    static constexpr int MaxExpiry = 86400;
    // Audio takes a port from the first one to 19 above it.
    static constexpr int RtpPortSpan = 20;
    static constexpr int LowestRtpPort = 1024;
    static constexpr int HighestFirstRtpPort = 65535 - RtpPortSpan;

    // The keep-alive interval in seconds: 0 (none) to an hour.
    static int keepAliveSeconds(int asked)
    {
        return asked <= 0 ? 0 : asked > MaxKeepAlive ? MaxKeepAlive : asked;
    }

    // The registration expiry in seconds: the default for 0 or less, at most a day.
    static int expirySeconds(int asked)
    {
        return asked <= 0 ? DefaultExpiry : asked > MaxExpiry ? MaxExpiry : asked;
    }

    // The first RTP port, or 0 (any port) when the whole range would not fit among the unreserved ports.
    static int firstRtpPortFor(int asked)
    {
        return asked >= LowestRtpPort && asked <= HighestFirstRtpPort ? asked : 0;
    }
};

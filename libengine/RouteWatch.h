#pragma once

#include <chrono>

// Tells when the routing tables may have changed, so that the default route is looked up again
// only then: a netlink socket subscribed to route changes, read without blocking. Without netlink
// (a sandbox that forbids it) it falls back to saying "look again" every half second.
class RouteWatch
{
public:
    RouteWatch();
    ~RouteWatch();
    RouteWatch(const RouteWatch&) = delete;
    RouteWatch& operator=(const RouteWatch&) = delete;

    // True when routes changed since the last call (or, without netlink, when it is time to look).
    bool changed();
    // The netlink socket, readable when routes changed; -1 without netlink.
    int descriptor() const { return m_socket; }

private:
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_nextLook{};
};

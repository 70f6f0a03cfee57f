#pragma once

#include <string>

// Whether the machine has a default route (IPv4 or IPv6): the engine's sign that the network is up.
namespace DefaultRoute {

// Reads the kernel's routing tables under `procNet` (normally "/proc/net").
bool exists(const std::string& procNet = "/proc/net");

// The parsing on its own, for each table's text.
bool inIpv4Table(const std::string& routeText);
bool inIpv6Table(const std::string& ipv6RouteText);

} // namespace DefaultRoute

#include "DefaultRoute.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace DefaultRoute {

namespace {

std::string readAll(const std::string& path)
{
    // The kernel reports these files with size 0: read until the end, never by size.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr unsigned RouteUp = 0x1;

} // namespace

bool inIpv4Table(const std::string& routeText)
{
    std::istringstream lines(routeText);
    std::string line;
    std::getline(lines, line); // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask))
            continue;
        const unsigned flagBits = static_cast<unsigned>(std::strtoul(flags.c_str(), nullptr, 16));
        if (destination == "00000000" && mask == "00000000" && (flagBits & RouteUp))
            return true;
    }
    return false;
}

bool inIpv6Table(const std::string& ipv6RouteText)
{
    // Columns: destination, prefix length, source, source prefix length, next hop, metric,
    // reference count, use count, flags, interface. The default route is ::/0 and is not on loopback
    // when it is the kernel's "unreachable" placeholder (flags with RTF_REJECT 0x0200).
    std::istringstream lines(ipv6RouteText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCnt, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCnt >>
              use >> flags >> iface))
            continue;
        const unsigned flagBits = static_cast<unsigned>(std::strtoul(flags.c_str(), nullptr, 16));
        if (destination == std::string(32, '0') && prefix == "00" && (flagBits & RouteUp) &&
            !(flagBits & 0x0200))
            return true;
    }
    return false;
}

bool exists(const std::string& procNet)
{
    return inIpv4Table(readAll(procNet + "/route")) || inIpv6Table(readAll(procNet + "/ipv6_route"));
}

} // namespace DefaultRoute

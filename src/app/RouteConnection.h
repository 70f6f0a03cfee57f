#pragma once

#include "net/DefaultRoute.h"
#include "phone/ConnectionState.h"

// The phone window's connectivity check on the machine's connected state (a default route).
class RouteConnection : public ConnectionState
{
public:
    bool isConnected() override { return m_route.exists(); }

private:
    DefaultRoute m_route;
};

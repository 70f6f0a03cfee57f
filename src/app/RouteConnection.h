#pragma once

#include "net/Connectivity.h"
#include "phone/PhoneEnvironment.h"

// The phone window's connectivity check on the machine's connected state (a default route).
class RouteConnection : public ConnectionState
{
public:
    explicit RouteConnection(Connectivity& connectivity) : m_connectivity(connectivity) {}
    bool isConnected() override { return m_connectivity.isConnected(); }

private:
    Connectivity& m_connectivity;
};

#pragma once

// Whether the machine has a network connection (a default route).
class ConnectionState
{
public:
    virtual ~ConnectionState() = default;
    virtual bool isConnected() = 0;
};

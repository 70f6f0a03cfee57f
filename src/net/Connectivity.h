#pragma once

// Whether the internet can be reached.
class Connectivity
{
public:
    virtual ~Connectivity() = default;

    // The system's connected state: true when a default route exists. Cheap; polled every second.
    virtual bool isConnected() = 0;

    // Forces a real, bounded connection to the configured site. Never answers from a cached state.
    virtual bool checkSite() = 0;
};

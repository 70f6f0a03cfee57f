#pragma once

// Refreshes the balance shown on the phone window.
class BalanceRefresher
{
public:
    virtual ~BalanceRefresher() = default;
    virtual void queryBalance() = 0;
};

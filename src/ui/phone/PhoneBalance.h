#pragma once

#include "account/BalanceQuery.h"
#include "phone/BalanceRefresher.h"

class CKivSoftPhoneDlg;

// The balance line on the phone window's face and the query that fills it, with the signed-in
// account and the address of the provisioning reply.
class PhoneBalance : public BalanceLabel, public BalanceRefresher
{
public:
    explicit PhoneBalance(CKivSoftPhoneDlg& window);

    void setBalanceText(const QString& text) override;
    void showBalance() override;
    void queryBalance() override;

private:
    CKivSoftPhoneDlg& m_window;
    BalanceQuery m_query;
};

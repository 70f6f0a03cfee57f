#pragma once

// The registration status the phone is told for what liblinphone reports about the account.
namespace RegistrationStatus {

enum class Outcome
{
    Registered,
    Failed,
    Other
};

constexpr int Ok = 200;
constexpr int NoAnswer = 408;
constexpr int Unavailable = 503;
constexpr int NotAnAddress = 400;

// `sipCode` is the answer's status (0: no SIP answer at all); `transportError` says the connection
// itself failed; `networkUp` whether there is a default route. 0 means: tell the phone nothing.
int forOutcome(Outcome outcome, int sipCode, bool transportError, bool networkUp);

} // namespace RegistrationStatus

/*
 * Asks a new connection for the default playback device within the budget and tells the user when
 * none is real; the caller always goes on.
 */
#include "audio/SoundCardCheck.h"

#include "common/Prompter.h"

#include <QString>

bool soundCardPresent(std::chrono::milliseconds budget)
{
    PulseConnection connection;
    const auto speaker = connection.device(PulseDevice::DefaultSink, PulseConnection::Clock::now() + budget);
    return speaker && !speaker->isStandIn;
}

void checkSoundCard(Prompter& prompter, std::chrono::milliseconds budget)
{
    if (!soundCardPresent(budget))
        prompter.information(QStringLiteral("Sound Card Not Detected "));
}

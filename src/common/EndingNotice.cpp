/*
 * Writes one flushed line to standard error; a signal the C library cannot name is given by its
 * number.
 */
#include "common/EndingNotice.h"

#include <cstdio>
#include <cstring>

void tellEnding(const QString& reason)
{
    std::fprintf(stderr, "quarn: ending: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString signalEndingReason(int signalNumber)
{
    const char* name = sigabbrev_np(signalNumber);
    return name ? QStringLiteral("signal SIG%1 received").arg(QLatin1String(name))
                : QStringLiteral("signal %1 received").arg(signalNumber);
}

/*
 * Blocks the calling thread with Qt's millisecond sleep.
 */
#include "common/Sleeper.h"

#include <QThread>

void ThreadSleeper::sleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

/*
 * Turns Unix termination signals into Qt signals through a pipe. The handler writes one byte per
 * signal, and a socket notifier on the read end wakes the event loop. readPipe then drains the
 * bytes and emits one signal for each. The pipe ends are shared by the whole process, so only the
 * first constructor that succeeds owns them, and its destructor puts back the saved handlers.
 */
#include "app/TerminationWatcher.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends, shared with the C handler; -1 while no watcher is active.
std::atomic<int> writeEnd{-1};
int readEnd = -1;

extern "C" void onTerminationSignal(int signalNumber)
{
    // The handler saves and restores errno, because write may change it under the interrupted
    // code.
    const int savedErrno = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        // Each signal number is sent as one byte and read back as one number.
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe means the loop has a signal to handle already; dropping this one is harmless.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationWatcher::TerminationWatcher(const QList<int>& signalNumbers, QObject* parent)
    : QObject(parent), m_signals(signalNumbers)
{
    if (writeEnd.load() >= 0)
        return;
    int ends[2];
    // Non-blocking ends keep the handler from stalling on a full pipe, and let readPipe stop once
    // the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd.store(ends[1]);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : m_signals) {
        struct sigaction previous = {};
        ::sigaction(number, &action, &previous);
        m_previous.append(previous);
    }

    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readPipe);
}

TerminationWatcher::~TerminationWatcher()
{
    if (!isActive())
        return;
    for (qsizetype i = 0; i < m_signals.size(); ++i)
        ::sigaction(m_signals.at(i), &m_previous.at(i), nullptr);
    delete m_notifier;
    // The write end is set to -1 before it is closed, so a handler that runs later writes nothing.
    const int fd = writeEnd.exchange(-1);
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationWatcher::readPipe()
{
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT terminationRequested(numbers[i]);
    }
}

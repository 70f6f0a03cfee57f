#include "Worker.h"

#include <future>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// An exception on the worker thread (out of memory in a turn, a throwing callback of the phone's)
// would end the whole process: the worker goes on without that one piece of work instead.
template <typename Result> Result guarded(const std::function<Result()>& hook, Result fallback) noexcept
{
    try {
        return hook();
    } catch (...) {
        return fallback;
    }
}

void guarded(const std::function<void()>& hook) noexcept
{
    try {
        hook();
    } catch (...) {
    }
}

} // namespace

void Worker::wakeUp()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void Worker::sleep(Cadence::Clock::duration wait)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_commands.empty() || m_stopRequested)
            return;
    }
    std::vector<pollfd> watched{{m_wake, POLLIN, 0}};
    // A socket that stays readable (one liblinphone leaves unread) must not make the worker spin:
    // right after a wake by a socket, only commands wake it before a fast turn's time.
    const auto now = Cadence::Clock::now();
    const std::vector<int> sockets = guarded(m_hooks.descriptors, std::vector<int>{});
    m_cadence.sleepOnSockets(!sockets.empty());
    if (now - m_socketWake >= Cadence::FastTurn) {
        for (const int descriptor : sockets)
            watched.push_back({descriptor, POLLIN, 0});
    } else {
        wait = std::min(wait, Cadence::FastTurn);
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    ::poll(watched.data(), watched.size(), int(ms));
    for (std::size_t i = 1; i < watched.size(); ++i) {
        if (!watched[i].revents)
            continue;
        // liblinphone leaves part of its answer to a message (a 180, an ACK) to its next turn.
        m_socketWake = Cadence::Clock::now();
        m_cadence.hurry(m_socketWake);
        if (m_hooks.descriptorWoke) {
            try {
                m_hooks.descriptorWoke(watched[i].fd, watched[i].revents);
            } catch (...) {
            }
        }
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
}

bool Worker::start(Hooks hooks)
{
    std::unique_lock lock(m_mutex);
    stopThread(lock);
    m_hooks = std::move(hooks);
    std::promise<bool> started;
    auto result = started.get_future();
    m_stopRequested = false;
    if (m_wake < 0)
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        return false;
    try {
        m_thread = std::thread(&Worker::threadMain, this, [&started](bool ok) { started.set_value(ok); });
    } catch (const std::system_error&) {
        return false;
    }
    lock.unlock();
    const bool ok = result.get();
    lock.lock();
    if (!ok)
        stopThread(lock);
    return ok;
}

void Worker::stop()
{
    std::unique_lock lock(m_mutex);
    if (onWorkerThread()) {
        // Asked from inside a callback: the worker stops once the callback returns; the next start
        // or stop collects the thread.
        m_stopRequested = true;
        return;
    }
    stopThread(lock);
}

bool Worker::running()
{
    std::lock_guard lock(m_mutex);
    return m_thread.joinable() && !m_stopRequested;
}

void Worker::stopThread(std::unique_lock<std::mutex>& lock)
{
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    wakeUp();
    std::thread worker = std::move(m_thread);
    lock.unlock();
    worker.join();
    lock.lock();
    m_stopRequested = false;
}

bool Worker::run(const std::function<void()>& work)
{
    if (onWorkerThread()) {
        // Called back into from inside liblinphone: the core must stay as it is meanwhile.
        const bool outer = m_insideCallback;
        m_insideCallback = true;
        try {
            work();
        } catch (...) {
            // Inside liblinphone: nothing may unwind through its frames. The command is lost.
        }
        m_insideCallback = outer;
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable() || m_stopRequested)
            return false;
        m_commands.push_back([&work, done] {
            try {
                work();
            } catch (...) {
                // Out of memory inside a command: the command is lost, the worker and its caller go on.
            }
            done->set_value();
        });
    }
    wakeUp();
    finished.wait();
    return true;
}

void Worker::threadMain(std::function<void(bool)> started)
{
    pthread_setname_np(pthread_self(), "quarn-engine");
    m_workerId = std::this_thread::get_id();
    const bool ok = guarded(m_hooks.start, false);
    started(ok);
    if (!ok) {
        m_workerId = std::thread::id();
        return;
    }
    for (;;) {
        std::deque<std::function<void()>> commands;
        bool stopping = false;
        sleep(m_cadence.wait(Cadence::Clock::now(), guarded(m_hooks.activity, Cadence::Activity::Busy)));
        {
            std::lock_guard lock(m_mutex);
            commands.swap(m_commands);
            stopping = m_stopRequested;
        }
        for (auto& command : commands)
            command();
        if (!commands.empty())
            m_cadence.hurry(Cadence::Clock::now());
        if (stopping)
            break;
        guarded(m_hooks.turn);
    }
    guarded(m_hooks.stop);
    m_workerId = std::thread::id();
}

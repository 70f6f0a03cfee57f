#include "Worker.h"

#include <future>
#include <system_error>

#include <pthread.h>

namespace {

// An exception on the worker thread (out of memory in a turn, a throwing callback of the phone's)
// would end the whole process: the worker goes on without that one piece of work instead.
template <typename Result>
Result guarded(const std::function<Result()>& hook, Result fallback) noexcept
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

bool Worker::start(Hooks hooks)
{
    std::unique_lock lock(m_mutex);
    stopThread(lock);
    m_hooks = std::move(hooks);
    std::promise<bool> started;
    auto result = started.get_future();
    m_stopRequested = false;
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
    m_wake.notify_all();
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
    m_wake.notify_all();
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
        {
            std::unique_lock lock(m_mutex);
            const auto wait =
                m_cadence.wait(Cadence::Clock::now(), guarded(m_hooks.activity, Cadence::Activity::Busy));
            m_wake.wait_for(lock, wait, [this] { return !m_commands.empty() || m_stopRequested; });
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

#pragma once

#include "Cadence.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The one thread that owns the liblinphone core. It runs the commands the exports hand it, turns
// liblinphone at the pace the cadence gives (and at once when one of the hooks' descriptors becomes
// readable), and stops on request. Every command waits for its
// result; a command given on the worker thread itself (from inside a callback) runs at once.
class Worker
{
public:
    struct Hooks
    {
        std::function<bool()> start;                    // on the new thread; false: it ends at once
        std::function<void()> turn;                     // one turn of liblinphone and the engine
        std::function<Cadence::Activity()> activity;    // what is under way, for the next wait
        std::function<void()> stop;                     // on the thread, before it ends
        std::function<std::vector<int>()> descriptors;  // readable: a turn is due at once
        std::function<void(int, short)> descriptorWoke; // one of them woke the worker: it, poll's revents
    };

    // Starts the thread and waits for `hooks.start`. False when it failed or no thread could be made.
    bool start(Hooks hooks);
    // Asks the thread to stop and joins it. On the worker thread itself it only asks.
    void stop();
    bool running();

    // Runs `work` on the worker thread and waits for it; false when the worker is not running.
    bool run(const std::function<void()>& work);
    bool onWorkerThread() const { return std::this_thread::get_id() == m_workerId.load(); }
    // True while a command runs inline on the worker thread, called from inside liblinphone.
    bool insideCallback() const { return m_insideCallback; }

private:
    void threadMain(std::function<void(bool)> started);
    void stopThread(std::unique_lock<std::mutex>& lock);
    void wakeUp();
    // Sleeps until a command, a readable descriptor or the end of `wait`.
    void sleep(Cadence::Clock::duration wait);

    Hooks m_hooks;
    // Guards the command queue and the thread's life; never held while work runs.
    std::mutex m_mutex;
    int m_wake = -1; // an eventfd: a command or a stop request is waiting
    std::deque<std::function<void()>> m_commands;
    bool m_stopRequested = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_workerId{};
    bool m_insideCallback = false;             // worker thread only
    Cadence m_cadence;                         // worker thread only
    Cadence::Clock::time_point m_socketWake{}; // worker thread only: the last wake by a socket
};

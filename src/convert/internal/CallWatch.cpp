/*
 * Runs one watcher thread that sleeps until arm() sets a deadline, then kills the process if the
 * deadline passes or its memory exceeds the ceiling. disarm() ends the watch and returns the
 * verdict. One mutex guards the shared state, which has room for one call at a time.
 */
#include "CallWatch.h"

#include "ChildProcess.h"

#include <algorithm>
#include <csignal>

namespace tallowmere {

namespace {

// How often the memory of a process in a call is looked at.
constexpr std::chrono::milliseconds MemoryLookInterval{50};

} // namespace

// The thread starts at once, so m_thread must stay the last member: watch() reads the others.
CallWatch::CallWatch() : m_thread([this] { watch(); }) {}

CallWatch::~CallWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CallWatch::setProcess(ChildProcess* process)
{
    const std::lock_guard lock(m_mutex);
    m_process = process;
}

void CallWatch::setMemoryCeiling(long mebibytes)
{
    const std::lock_guard lock(m_mutex);
    m_ceilingMiB = mebibytes;
}

bool CallWatch::processAlive() const
{
    ChildProcess* process = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        // Copied out so that running() is called without holding the lock.
        process = m_process;
    }
    // running() reaps a child that has ended, so an ended one is never taken as alive.
    return process != nullptr && process->running();
}

bool CallWatch::grewNearCeiling() const
{
    const std::lock_guard lock(m_mutex);
    // Whole-number form of three quarters: with a ceiling of 2000, a peak of 1500 counts and 1499
    // does not.
    return m_ceilingMiB > 0 && m_peakResidentMiB * 4 >= m_ceilingMiB * 3;
}

long CallWatch::memoryCeiling() const
{
    const std::lock_guard lock(m_mutex);
    return m_ceilingMiB;
}

void CallWatch::arm(std::chrono::milliseconds limit)
{
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_verdict = Verdict::Answered;
        m_peakResidentMiB = 0;
    }
    m_changed.notify_all();
}

CallWatch::Verdict CallWatch::disarm()
{
    // The watcher kills under this same lock, so once disarm() returns, the finished call can no
    // longer cost the process its life.
    const std::lock_guard lock(m_mutex);
    m_deadline.reset();
    return m_verdict;
}

void CallWatch::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= *m_deadline) {
            m_deadline.reset();
            // The verdict changes only if the signal was delivered.
            if (m_process != nullptr && m_process->signal(SIGKILL))
                m_verdict = Verdict::TimedOut;
            continue;
        }
        const long resident =
            m_ceilingMiB > 0 && m_process != nullptr ? m_process->residentMiB() : 0;
        m_peakResidentMiB = std::max(m_peakResidentMiB, resident);
        if (resident > m_ceilingMiB && m_ceilingMiB > 0) {
            m_deadline.reset();
            if (m_process->signal(SIGKILL))
                m_verdict = Verdict::OverMemory;
            continue;
        }
        // With a ceiling and a 120 ms limit, it looks at about 0, 50 and 100 ms, then wakes at the
        // deadline.
        const auto next =
            m_ceilingMiB > 0 ? std::min(*m_deadline, now + MemoryLookInterval) : *m_deadline;
        m_changed.wait_until(lock, next);
    }
}

} // namespace tallowmere

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tallowmere {

class ChildProcess;

// Ends a process whose blocking call has not come back in time, or that grows past its memory
// ceiling while the call runs: a watcher thread waits for the deadline (looking at the
// process's memory meanwhile) and kills the process, which makes the call return at once.
class CallWatch
{
public:
    // How a watched call ended: on its own, or because the watch ended its process.
    enum class Verdict { Answered, TimedOut, OverMemory };

    CallWatch();
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // The process that the watched calls depend on (it must outlive the watch's use of it).
    void setProcess(ChildProcess* process);
    // 0: no ceiling.
    void setMemoryCeiling(long mebibytes);
    long memoryCeiling() const;
    // True when the process of the last call grew to three quarters of the ceiling or more:
    // an office that then dies most likely met the kernel's hold on its memory.
    bool grewNearCeiling() const;
    // False once the watched process has ended (also while it waits to be reaped).
    bool processAlive() const;

    // Runs the call. A call that throws after the watch ended its process reports the verdict
    // instead; one that throws on its own throws on.
    template <class Call> Verdict run(std::chrono::milliseconds limit, Call&& call)
    {
        arm(limit);
        try {
            call();
        } catch (...) {
            if (const Verdict verdict = disarm(); verdict != Verdict::Answered)
                return verdict;
            throw;
        }
        return disarm();
    }

private:
    void arm(std::chrono::milliseconds limit);
    Verdict disarm();
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    ChildProcess* m_process = nullptr;
    long m_ceilingMiB = 0;
    long m_peakResidentMiB = 0;
    Verdict m_verdict = Verdict::Answered;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tallowmere

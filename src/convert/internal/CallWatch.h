#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

namespace tallowmere {

// Ends a process whose blocking call has not come back in time: while a call runs, a watcher
// thread waits for its deadline and kills the process, which makes the call return at once.
class CallWatch
{
public:
    CallWatch();
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    void setProcess(pid_t process);
    // False once the watched process has ended (also while it waits to be reaped).
    bool processAlive() const;

    // Runs the call; true when it overran and the process was killed meanwhile.
    template <class Call> bool run(std::chrono::milliseconds limit, Call&& call)
    {
        arm(limit);
        try {
            call();
        } catch (...) {
            if (disarm())
                return true;
            throw;
        }
        return disarm();
    }

private:
    void arm(std::chrono::milliseconds limit);
    bool disarm();
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    pid_t m_process = 0;
    bool m_fired = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tallowmere

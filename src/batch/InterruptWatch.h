#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace tallowmere {

// Takes SIGINT, SIGTERM and SIGHUP away from the default "end at once" for as long as it lives:
// a thread of its own waits for them and calls onInterrupt for each (from that thread, with how
// many have come so far), so that the batch can stop, clean up and say what was done, and a
// second one can end it at once. Create it before any other thread starts.
class InterruptWatch
{
public:
    explicit InterruptWatch(std::function<void(int signal, int count)> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The first signal that arrived, 0 when none did.
    int signal() const { return m_signal; }

private:
    std::function<void(int, int)> m_onInterrupt;
    int m_count = 0;
    sigset_t m_previous{};
    std::atomic<int> m_signal = 0;
    int m_signals = -1;
    int m_wake = -1;
    std::thread m_thread;
};

} // namespace tallowmere

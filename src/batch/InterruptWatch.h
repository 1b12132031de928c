#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace tallowmere {

// Takes SIGINT and SIGTERM away from the default "end at once" for as long as it lives: a
// thread of its own waits for them and calls onInterrupt (once, from that thread), so that the
// batch can stop, clean up and say what was done. Create it before any other thread starts.
class InterruptWatch
{
public:
    explicit InterruptWatch(std::function<void(int signal)> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The signal that arrived, 0 when none did.
    int signal() const { return m_signal; }

private:
    std::function<void(int)> m_onInterrupt;
    sigset_t m_previous{};
    std::atomic<int> m_signal = 0;
    std::atomic<bool> m_ending = false;
    std::thread m_thread;
};

} // namespace tallowmere

#include "InterruptWatch.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tallowmere {

namespace {

sigset_t interruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void(int, int)> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt))
{
    const sigset_t signals = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &m_previous);
    // The signals arrive through a descriptor; a second one wakes the thread at the end at once
    // (a run must not wait for a timeout to finish).
    m_signals = ::signalfd(-1, &signals, SFD_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] {
        pollfd ready[] = {{m_signals, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (true) {
            if (::poll(ready, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (ready[1].revents != 0)
                return;
            signalfd_siginfo arrived{};
            if (::read(m_signals, &arrived, sizeof arrived) != sizeof arrived)
                continue;
            const int signal = static_cast<int>(arrived.ssi_signo);
            if (m_signal == 0)
                m_signal = signal;
            m_onInterrupt(signal, ++m_count);
        }
    });
}

InterruptWatch::~InterruptWatch()
{
    const std::uint64_t one = 1;
    // An eventfd takes a write unless its count is full, which one write cannot make it.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_signals);
    ::close(m_wake);
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace tallowmere

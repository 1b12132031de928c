#include "InterruptWatch.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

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
    m_thread = std::thread([this, signals] {
        const timespec pause{0, 100 * 1000 * 1000};
        while (!m_ending) {
            const int arrived = sigtimedwait(&signals, nullptr, &pause);
            if (arrived <= 0)
                continue;
            if (m_signal == 0)
                m_signal = arrived;
            m_onInterrupt(arrived, ++m_count);
        }
    });
}

InterruptWatch::~InterruptWatch()
{
    m_ending = true;
    m_thread.join();
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace tallowmere

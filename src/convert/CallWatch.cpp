#include "CallWatch.h"

#include <csignal>

namespace tallowmere {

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

void CallWatch::setProcess(pid_t process)
{
    const std::lock_guard lock(m_mutex);
    m_process = process;
}

void CallWatch::arm(std::chrono::milliseconds limit)
{
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_fired = false;
    }
    m_changed.notify_all();
}

bool CallWatch::disarm()
{
    const std::lock_guard lock(m_mutex);
    m_deadline.reset();
    return m_fired;
}

void CallWatch::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        if (m_changed.wait_until(lock, *m_deadline) == std::cv_status::timeout && m_deadline &&
            std::chrono::steady_clock::now() >= *m_deadline) {
            m_deadline.reset();
            if (m_process > 0) {
                ::kill(m_process, SIGKILL);
                m_fired = true;
            }
        }
    }
}

} // namespace tallowmere

/*
 * Kills a process when a call to it outlasts its time limit. arm() sets the deadline before the
 * call and disarm() clears it afterwards, telling whether the kill happened in between; a thread
 * sleeps in watch() until a deadline is due.
 */
#include "CallWatch.h"

#include <csignal>
#include <fstream>
#include <string>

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

bool CallWatch::processAlive() const
{
    pid_t process = 0;
    {
        const std::lock_guard lock(m_mutex);
        process = m_process;
    }
    if (process <= 0)
        return false;
    // The state is the first field after the command's closing parenthesis.
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command may hold a parenthesis itself, so the last one counts: in "42 (a) b) S 1" the
    // state S is two characters after it. Z and X mark a process that has ended though its entry
    // remains.
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' &&
           line[end + 2] != 'X';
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
        // The deadline is checked again after the wait, because disarm() or a new arm() may have
        // got the mutex just as the old time ran out.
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

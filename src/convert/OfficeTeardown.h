#pragma once

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace tallowmere {

// Ends what holds offices (a pool, the run that hands it files) on threads of its own, so that
// the thread letting them go, the window's, never waits for an office to end; ending one can
// take seconds. When it goes itself it waits for all of them, so no office outlives its owner:
// the program keeps one until its very end.
class OfficeTeardown
{
public:
    OfficeTeardown() = default;
    ~OfficeTeardown() { waitForAll(); }
    OfficeTeardown(const OfficeTeardown&) = delete;
    OfficeTeardown& operator=(const OfficeTeardown&) = delete;

    // Calls end() on a thread of its own.
    template <typename End> void add(End end)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_ending, [](const std::future<void>& ending) {
            return ending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        m_ending.push_back(std::async(std::launch::async, std::move(end)));
    }
    // Returns once everything added so far has ended.
    void waitForAll()
    {
        std::vector<std::future<void>> ending;
        {
            const std::lock_guard lock(m_mutex);
            ending.swap(m_ending);
        }
        ending.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::future<void>> m_ending;
};

} // namespace tallowmere

#include "OfficePool.h"

#include "OfficeSuite.h"

namespace tallowmere {

OfficePool::OfficePool(OfficeFactory factory, int workers, Finished finished, bool warm)
    : m_factory(std::move(factory)), m_finished(std::move(finished)), m_warm(warm)
{
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.push_back(std::make_unique<Worker>());
    for (auto& worker : m_workers)
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
}

OfficePool::~OfficePool()
{
    std::deque<Task> left;
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        left.swap(m_queue);
    }
    left.clear(); // outside the lock: the tasks' stop callbacks take it
    interruptAll();
    m_changed.notify_all();
    for (auto& worker : m_workers)
        worker->thread.join();
}

int OfficePool::idle() const
{
    const std::lock_guard lock(m_mutex);
    int idle = 0;
    for (const auto& worker : m_workers)
        idle += worker->busy ? 0 : 1;
    return idle - static_cast<int>(m_queue.size());
}

void OfficePool::submit(int ticket, const BatchJob& job, const ConversionSettings& settings,
                        std::stop_token stop)
{
    queue({{ticket, job, settings, std::move(stop), nullptr}});
}

void OfficePool::submitAll(const std::vector<BatchJob>& jobs, const ConversionSettings& settings,
                           std::stop_token stop)
{
    std::vector<Task> tasks;
    tasks.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        tasks.push_back({static_cast<int>(i), jobs[i], settings, stop, nullptr});
    queue(std::move(tasks));
}

void OfficePool::queue(std::vector<Task> tasks)
{
    // One callback for the tasks queued together (they share their token), gone with the last
    // of them; made outside the lock, as one for a token already stopped runs at once, here.
    if (!tasks.empty() && tasks.front().stop.stop_possible()) {
        const auto whileWaiting = std::make_shared<std::stop_callback<std::function<void()>>>(
            tasks.front().stop, std::function<void()>([this] { interruptStarting(); }));
        for (Task& task : tasks)
            task.whileWaiting = whileWaiting;
    }
    {
        const std::lock_guard lock(m_mutex);
        for (Task& task : tasks)
            m_queue.push_back(std::move(task));
    }
    m_changed.notify_all();
}

void OfficePool::interruptStarting()
{
    const std::lock_guard lock(m_mutex);
    for (const auto& worker : m_workers) {
        worker->start.request_stop();
        if (worker->starting && worker->office)
            worker->office->interrupt();
    }
}

void OfficePool::interruptAll()
{
    const std::lock_guard lock(m_mutex);
    for (const auto& worker : m_workers) {
        worker->start.request_stop();
        if (worker->office)
            worker->office->interrupt();
    }
}

void OfficePool::work(Worker& worker)
{
    {
        std::unique_ptr<OfficeSuite> office = m_factory();
        bool warm = m_warm;
        {
            // Reachable by interruptAll from now on, also while it starts.
            const std::lock_guard lock(m_mutex);
            worker.office = std::move(office);
            warm = warm && !m_ending;
            worker.starting = warm;
        }
        try {
            if (warm) // the office starts now, while the user is still choosing files
                worker.office->createServiceManager(worker.start.get_token());
        } catch (const std::exception&) {
            // Reported with the first file that needs it.
        }
        const std::lock_guard lock(m_mutex);
        worker.starting = false;
    }
    while (true) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_ending || !m_queue.empty(); });
            if (m_ending)
                break;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            worker.busy = !task.stop.stop_requested();
        }
        task.whileWaiting.reset(); // outside the lock: its callback takes it
        FileOutcome outcome;
        if (worker.busy) {
            // A stop from now on ends this file's office call at once (at once, too, when it
            // came before this line).
            const std::stop_callback interruption(task.stop,
                                                  [&worker] { worker.office->interrupt(); });
            outcome = convertFile(*worker.office, task.job.source, task.job.output, task.settings,
                                  task.stop);
        }
        {
            const std::lock_guard lock(m_mutex);
            worker.busy = false;
        }
        m_finished(task.ticket, outcome);
    }
    std::unique_ptr<OfficeSuite> office;
    {
        const std::lock_guard lock(m_mutex);
        office = std::move(worker.office);
    }
    office.reset(); // ends the office on the thread that started it
}

} // namespace tallowmere

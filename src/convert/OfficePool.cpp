#include "OfficePool.h"

#include "OfficeSuite.h"

namespace tallowmere {

OfficePool::OfficePool(OfficeFactory factory, int workers, bool warm)
    : m_factory(std::move(factory)), m_warm(warm)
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
    // Outside the lock: the tasks' stop callbacks take it. Every file handed out comes back.
    for (Task& task : left) {
        task.whileWaiting.reset();
        task.finished(FileOutcome{});
    }
    interruptAll();
    m_changed.notify_all();
    for (auto& worker : m_workers)
        worker->thread.join();
}

void OfficePool::submit(const BatchJob& job, const ConversionSettings& settings,
                        std::stop_token stop, Finished finished)
{
    Task task{job, settings, std::move(stop), nullptr, std::move(finished)};
    // While it waits, its stop ends the offices starting ahead of any file. Made outside the
    // lock: a callback for a token already stopped runs at once, here.
    if (task.stop.stop_possible())
        task.whileWaiting = std::make_shared<std::stop_callback<std::function<void()>>>(
            task.stop, std::function<void()>([this] { interruptStarting(); }));
    {
        const std::lock_guard lock(m_mutex);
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
            // The stop ended the office: what is left of it goes now, not at the next file.
            if (outcome.status == FileOutcome::Status::Stopped)
                worker.office->shutdown();
        }
        {
            const std::lock_guard lock(m_mutex);
            worker.busy = false;
        }
        task.finished(outcome);
    }
    std::unique_ptr<OfficeSuite> office;
    {
        const std::lock_guard lock(m_mutex);
        office = std::move(worker.office);
    }
    office.reset(); // ends the office on the thread that started it
}

} // namespace tallowmere

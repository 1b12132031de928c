/*
 * Runs searches one at a time on a worker thread and posts what they tell to the thread the scan
 * lives in. start queues a job and launches the worker if none is going; work takes jobs until the
 * queue is empty or a stop is requested, then ends. m_mutex guards the queue and m_working across
 * both threads. A stop is final: later starts are ignored.
 */
#include "FolderScan.h"

#include "Failure.h"

#include <QMetaObject>

namespace tallowmere {

namespace {

QString describe(const std::exception& failure)
{
    if (const auto* known = dynamic_cast<const Failure*>(&failure))
        return known->description();
    return QString::fromLocal8Bit(failure.what());
}

} // namespace

FolderScan::FolderScan(FolderModel& model, QObject* parent) : QObject(parent), m_model(model) {}

FolderScan::~FolderScan()
{
    stop();
}

void FolderScan::start(Search search, Calls calls)
{
    const std::lock_guard lock(m_mutex);
    if (m_stop.stop_requested())
        return;
    ++m_pending;
    m_jobs.push_back({std::move(search), std::move(calls)});
    // A working thread picks up the new job itself: it clears m_working under the same lock that
    // shows it an empty queue, so no job is left behind.
    if (m_working)
        return;
    m_working = true;
    if (m_thread.joinable())
        m_thread.join(); // it has ended: it cleared m_working before it went
    m_thread = std::thread([this] { work(); });
}

void FolderScan::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop.request_stop();
        m_jobs.clear();
    }
    // Joined outside the lock, because work needs the mutex to find out that it should end.
    if (m_thread.joinable())
        m_thread.join();
}

void FolderScan::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // Tested on delivery, so calls queued before the stop are dropped too.
            if (!m_stop.stop_requested())
                call();
        },
        Qt::QueuedConnection);
}

void FolderScan::work()
{
    while (true) {
        Job job;
        {
            const std::lock_guard lock(m_mutex);
            if (m_jobs.empty() || m_stop.stop_requested()) {
                m_working = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Each posted call holds the calls it makes.
        const auto calls = std::make_shared<const Calls>(std::move(job.calls));
        WalkContext context{m_model,
                            [&](WalkStep step, const QString& reason) {
                                post([calls, step, reason] { calls->stepFailed(step, reason); });
                            },
                            {},
                            m_stop.get_token()};
        const RowSink add = [&](const QStringList& rows) {
            if (!rows.isEmpty())
                post([calls, rows] { calls->rows(rows); });
        };
        const auto failed = [&](int part, const std::exception& failure) {
            post([calls, part, reason = describe(failure)] { calls->failed(part, reason); });
        };
        try {
            job.search(context, add, failed);
        } catch (const std::exception& failure) {
            // An exception that escapes the whole search is told as part 0, and finished still
            // follows.
            failed(0, failure);
        }
        post([this, calls] {
            // Counted down first, so busy is already false inside the last search's finished.
            --m_pending;
            calls->finished();
        });
    }
}

} // namespace tallowmere

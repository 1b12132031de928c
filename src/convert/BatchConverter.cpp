/*
 * Runs a list of conversion jobs on a pool of offices and gathers one outcome per job, in the
 * order of the jobs. run() hands the jobs over and sleeps, while the pool's workers report through
 * ended(), which stores an outcome and counts down. The members hold the state of a single run, so
 * a second one may begin only after the first has returned.
 */
#include "BatchConverter.h"

#include "OfficePool.h"
#include "OfficeSuite.h"
#include "StagedOutput.h"

#include <QStringList>

namespace tallowmere {

BatchConverter::BatchConverter(OfficeFactory factory, int workers, ConversionSettings settings)
    : m_settings(settings),
      m_pool(std::make_unique<OfficePool>(
          std::move(factory), std::max(1, workers),
          [this](int ticket, const FileOutcome& outcome) { ended(ticket, outcome); },
          false)) // an office starts when a file needs one: results may all be up to date
{}

BatchConverter::~BatchConverter()
{
    m_pool.reset();
}

void BatchConverter::interruptAll()
{
    m_pool->interruptAll();
}

void BatchConverter::ended(int ticket, const FileOutcome& outcome)
{
    const std::lock_guard lock(m_mutex);
    const auto index = static_cast<std::size_t>(ticket);
    (*m_outcomes)[index] = outcome;
    // Called with the mutex held, which keeps the calls one at a time; the callback must not call
    // run(), which takes the same mutex.
    if (*m_onFinished)
        (*m_onFinished)(index, outcome);
    if (--m_pending == 0)
        m_changed.notify_all();
}

std::vector<FileOutcome> BatchConverter::run(const std::vector<BatchJob>& jobs,
                                             const Finished& onFinished, std::stop_token stop)
{
    std::vector<FileOutcome> outcomes(jobs.size());
    {
        // Set before the jobs are handed over, since a worker may report an end before submitAll
        // returns.
        const std::lock_guard lock(m_mutex);
        m_outcomes = &outcomes;
        m_onFinished = &onFinished;
        m_pending = jobs.size();
    }
    // Every job comes back once, stopped or not: counting them back always ends.
    m_pool->submitAll(jobs, m_settings, stop);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pending == 0; });
        m_outcomes = nullptr;
        m_onFinished = nullptr;
    }

    QStringList written;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (outcomes[i].status == FileOutcome::Status::Converted)
            written.append(jobs[i].output);
    syncOutputFolders(written);
    return outcomes;
}

} // namespace tallowmere

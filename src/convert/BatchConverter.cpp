#include "BatchConverter.h"

#include "OfficeSuite.h"
#include "StagedOutput.h"

#include <QStringList>
#include <algorithm>
#include <mutex>
#include <thread>

namespace tallowmere {

BatchConverter::BatchConverter(OfficeFactory factory, int workers, ConversionSettings settings)
    : m_factory(std::move(factory)), m_workers(std::max(1, workers)), m_settings(settings)
{}

std::vector<FileOutcome> BatchConverter::run(const std::vector<BatchJob>& jobs,
                                             const Finished& onFinished)
{
    std::vector<FileOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next = 0;
    std::mutex reporting;

    auto work = [&] {
        std::unique_ptr<OfficeSuite> office = m_factory();
        while (!m_stopping) {
            const std::size_t i = next++;
            if (i >= jobs.size())
                break;
            const FileOutcome outcome =
                convertFile(*office, jobs[i].source, jobs[i].output, m_settings);
            const std::lock_guard lock(reporting);
            outcomes[i] = outcome;
            if (onFinished)
                onFinished(i, outcome);
        }
    };
    const int count =
        static_cast<int>(std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(m_workers)));
    std::vector<std::thread> workers;
    for (int w = 1; w < count; ++w)
        workers.emplace_back(work);
    if (count > 0)
        work(); // this thread is one of the workers
    for (std::thread& worker : workers)
        worker.join();

    QStringList written;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (outcomes[i].status == FileOutcome::Status::Converted)
            written.append(jobs[i].output);
    syncOutputFolders(written);
    return outcomes;
}

} // namespace tallowmere

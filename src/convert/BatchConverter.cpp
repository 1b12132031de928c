#include "BatchConverter.h"

#include "Failure.h"
#include "OfficeSuite.h"
#include "OutputPath.h"

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tallowmere {

QString convertOneFile(OfficeSuite& office, const QString& source, const QString& output)
{
    try {
        auto desktop = required(office.createServiceManager())
                           .createInstance(QStringLiteral("com.sun.star.frame.Desktop"));
        auto document = required(desktop).loadComponentFromURL(
            fileUrl(source), QStringLiteral("_blank"), 0,
            {MakePropertyValue(QStringLiteral("Hidden"), true)});
        OfficeDocument& open = required(document);
        QString failed;
        try {
            refuseOverwritingSource(source, output);
            open.storeToURL(fileUrl(output), {});
        } catch (const std::exception& error) {
            failed = QString::fromUtf8(error.what());
        }
        open.close(false);
        return failed;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

BatchConverter::BatchConverter(OfficeFactory factory, int workers)
    : m_factory(std::move(factory)), m_workers(std::max(1, workers))
{
}

std::vector<BatchOutcome> BatchConverter::run(const std::vector<BatchJob>& jobs,
                                              const Finished& onFinished)
{
    std::vector<BatchOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next = 0;
    std::mutex reporting;

    auto work = [&] {
        std::unique_ptr<OfficeSuite> office = m_factory();
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            QElapsedTimer clock;
            clock.start();
            BatchOutcome outcome;
            outcome.error = convertOneFile(*office, jobs[i].source, jobs[i].output);
            outcome.converted = outcome.error.isEmpty();
            outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            const std::lock_guard lock(reporting);
            outcomes[i] = outcome;
            if (onFinished)
                onFinished(i, outcome);
        }
    };
    const int count = static_cast<int>(std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(m_workers)));
    std::vector<std::thread> workers;
    for (int w = 1; w < count; ++w)
        workers.emplace_back(work);
    if (count > 0)
        work(); // this thread is one of the workers
    for (std::thread& worker : workers)
        worker.join();
    return outcomes;
}

} // namespace tallowmere

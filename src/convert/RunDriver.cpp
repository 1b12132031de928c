#include "RunDriver.h"

#include "ExpectedWork.h"
#include "Failure.h"
#include "OfficePool.h"
#include "StagedOutput.h"

#include <algorithm>

namespace tallowmere {

RunDriver::RunDriver(OfficePool& pool, std::vector<Source> sources, Handlers handlers,
                     ConversionSettings settings, Order order, std::stop_token stop)
    : m_pool(pool), m_sources(std::move(sources)), m_handlers(std::move(handlers)),
      m_settings(settings), m_sameAs(m_sources.size()), m_outputs(m_sources.size()),
      m_records(m_sources.size())
{
    QHash<QString, std::size_t> first;
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const auto known = first.constFind(m_sources[i].path);
        if (known != first.cend()) {
            m_sameAs[i] = *known;
            m_copiesOf[*known].push_back(i);
            continue;
        }
        first.insert(m_sources[i].path, i);
        m_order.push_back(i);
    }
    if (order == Order::MostWorkFirst && m_pool.workers() > 1) {
        // Each deck's directory is read, on the run's stop: once stopped, the rest keep their
        // order unlooked at (they are not converted anyway).
        std::vector<std::pair<qint64, std::size_t>> work;
        work.reserve(m_order.size());
        for (const std::size_t i : m_order)
            work.emplace_back(stop.stop_requested()
                                  ? 0
                                  : -expectedWork(m_sources[i].path, m_sources[i].size, stop),
                              i);
        std::stable_sort(work.begin(), work.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::transform(work.cbegin(), work.cend(), m_order.begin(),
                       [](const auto& entry) { return entry.second; });
    } else if (order == Order::MostWorkFirst) {
        // One office finishes when the last file does whatever the order: the largest first
        // still shows the longest waits at the start, and no file is looked into.
        std::stable_sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
            return m_sources[a].size > m_sources[b].size;
        });
    }
    m_onCallersStop = std::make_unique<std::stop_callback<std::function<void()>>>(
        std::move(stop), std::function<void()>([this] { m_stop.request_stop(); }));
}

RunDriver::~RunDriver()
{
    m_onCallersStop.reset();
    m_stop.request_stop();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_filesAtOffices == 0; });
}

void RunDriver::stop()
{
    m_stop.request_stop();
    takeInAndHandOut();
}

void RunDriver::arrive(std::size_t index, const FileOutcome& outcome)
{
    {
        const std::lock_guard lock(m_mutex);
        m_arrived.push_back({index, outcome});
    }
    m_changed.notify_all();
    // Outside the lock; the file still counts as away, so the driver is not destroyed meanwhile.
    if (m_handlers.wake)
        m_handlers.wake();
    // Once this is released and seen, the driver may be gone: nothing after it.
    const std::lock_guard lock(m_mutex);
    --m_filesAtOffices;
    m_changed.notify_all();
}

void RunDriver::takeInAndHandOut()
{
    std::deque<Arrived> arrived;
    {
        const std::lock_guard lock(m_mutex);
        arrived.swap(m_arrived);
    }
    for (const Arrived& file : arrived) {
        m_outputsInProgress.erase(m_outputs[file.index]);
        std::erase(m_inProgress, file.index);
        endWithCopies(file.index, file.outcome);
    }
    if (m_stop.stop_requested() && !m_stopTaken) {
        m_stopTaken = true;
        for (; m_next < m_order.size(); ++m_next)
            endWithCopies(m_order[m_next], FileOutcome{});
    }
    handOut();
    if (done() && !m_synced) {
        m_synced = true;
        QStringList written;
        for (std::size_t i = 0; i < m_sources.size(); ++i)
            if (!m_outputs[i].isEmpty()) // a copy's is always empty: its first's is written
                written.append(m_outputs[i]);
        syncOutputFolders(written);
    }
}

void RunDriver::endWithCopies(std::size_t index, const FileOutcome& outcome)
{
    end(index, outcome);
    const auto copies = m_copiesOf.constFind(index);
    if (copies != m_copiesOf.cend())
        for (const std::size_t copy : *copies)
            end(copy, outcome);
}

void RunDriver::end(std::size_t index, const FileOutcome& outcome)
{
    if (m_records[index])
        return;
    // A copy's result is its first's, which has ended before it.
    const std::optional<std::size_t> first = m_sameAs[index];
    FileRecord& file = m_records[index].emplace(
        FileRecord{FileRecord::Listing::Ended, m_sources[index].path,
                   first ? m_records[*first]->output : m_outputs[index], outcome,
                   m_settings.lossesIn(outcome), QString(), QString()});
    m_tally.count(outcome, !file.losses.isEmpty());
    // The record keeps the pictures the files carry for the run's page up to a bound; past it,
    // the page reads them from the files.
    if (file.outcome.carriedPictures) {
        const qint64 bytes = file.outcome.carriedPictures->bytes();
        if (m_pictureBytes + bytes > MostPictureBytesKept)
            file.outcome.carriedPictures.reset();
        else
            m_pictureBytes += bytes;
    }
    if (outcome.status != FileOutcome::Status::Converted)
        m_outputs[index].clear(); // nothing written there
    if (m_handlers.ended)
        m_handlers.ended(index, file);
}

RunRecord RunDriver::record() const
{
    RunRecord record;
    for (const std::optional<FileRecord>& file : m_records)
        if (file)
            record.files.append(*file);
    return record;
}

void RunDriver::handOut()
{
    // As many files out as the pool has offices, counted by the arrivals delivered: an office
    // is free a moment before its file's outcome arrives, and a file handed out in that moment
    // would be in progress beside one that has ended.
    while (!m_stop.stop_requested() && m_next < m_order.size() &&
           std::ssize(m_inProgress) < m_pool.workers()) {
        const std::size_t index = m_order[m_next];
        QString output;
        try {
            output = m_handlers.output(index);
        } catch (const Failure& failure) {
            ++m_next;
            FileOutcome unnamed;
            unnamed.status = FileOutcome::Status::Failed;
            unnamed.failedStep = ConversionStep::Output;
            unnamed.error = failure.description();
            endWithCopies(index, unnamed);
            continue;
        }
        // Sources with one result go one after the other: this one waits for the earlier.
        if (m_outputsInProgress.contains(output))
            break;
        ++m_next;
        m_outputs[index] = output;
        m_outputsInProgress.insert(output);
        m_inProgress.push_back(index);
        if (m_handlers.started)
            m_handlers.started(index);
        {
            const std::lock_guard lock(m_mutex);
            ++m_filesAtOffices;
        }
        m_pool.submit({m_sources[index].path, std::move(output)}, m_settings, m_stop.get_token(),
                      [this, index](const FileOutcome& outcome) { arrive(index, outcome); });
    }
}

void RunDriver::runToEnd()
{
    const std::stop_callback wakeAtStop(m_stop.get_token(), [this] {
        {
            const std::lock_guard lock(m_mutex);
        }
        m_changed.notify_all();
    });
    takeInAndHandOut();
    while (!done()) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return !m_arrived.empty() || (m_stop.stop_requested() && !m_stopTaken);
            });
        }
        takeInAndHandOut();
    }
}

} // namespace tallowmere

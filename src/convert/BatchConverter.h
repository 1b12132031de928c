#pragma once

#include "FileConversion.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tallowmere {

class OfficePool;
class OfficeSuite;

// Converts a batch with several offices at once: each worker thread has an office of its own
// and takes the next file whenever it is free; it starts its office when a file first needs it.
class BatchConverter
{
public:
    using OfficeFactory = std::function<std::unique_ptr<OfficeSuite>()>;
    using Finished = std::function<void(std::size_t index, const FileOutcome& outcome)>;

    BatchConverter(OfficeFactory factory, int workers, ConversionSettings settings = {});
    ~BatchConverter();

    // onFinished runs once per job as it ends, one call at a time, from a worker thread. Jobs
    // that were never begun (after stop()) keep the NotStarted status. Every folder that
    // received a result is synced to disk once at the end.
    std::vector<FileOutcome> run(const std::vector<BatchJob>& jobs, const Finished& onFinished);

    // Begins no further file; safe from any thread. The calls in progress go on.
    void stop();
    // Stops, and ends the calls in progress at once (their offices are ended).
    void abort();
    bool stopping() const { return m_stopping; }

private:
    void ended(int ticket, const FileOutcome& outcome);

    ConversionSettings m_settings;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const Finished* m_onFinished = nullptr;
    std::vector<FileOutcome>* m_outcomes = nullptr;
    std::size_t m_pending = 0;
    std::unique_ptr<OfficePool> m_pool; // last: its workers end before the rest goes
};

} // namespace tallowmere

#pragma once

#include "FileConversion.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

class OfficeSuite;

struct BatchJob
{
    QString source;
    QString output;
};

// Converts a batch with several offices at once: each worker thread has an office of its own
// and takes the next file whenever it is free.
class BatchConverter
{
public:
    using OfficeFactory = std::function<std::unique_ptr<OfficeSuite>()>;
    using Finished = std::function<void(std::size_t index, const FileOutcome& outcome)>;

    BatchConverter(OfficeFactory factory, int workers, ConversionSettings settings = {});

    // onFinished runs once per job as it ends, one call at a time, from a worker thread. Jobs
    // that were never handed out (after stop()) keep the NotStarted status. Every folder that
    // received a result is synced to disk once at the end.
    std::vector<FileOutcome> run(const std::vector<BatchJob>& jobs, const Finished& onFinished);

    // Hands out no further file; safe from any thread. The calls in progress go on unless
    // their offices are ended (UnoOffice::endAllOffices).
    void stop() { m_stopping = true; }
    bool stopping() const { return m_stopping; }

private:
    OfficeFactory m_factory;
    int m_workers;
    ConversionSettings m_settings;
    std::atomic<bool> m_stopping = false;
};

} // namespace tallowmere

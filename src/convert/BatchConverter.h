#pragma once

#include "FileConversion.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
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

    // onFinished runs exactly once per job as it ends (NotStarted or Stopped after a stop), one
    // call at a time, from a worker thread. Every folder that received a result is synced to
    // disk once at the end. A stop of the token, at any moment (also before run), ends the run
    // promptly: nothing more is begun and the files in progress are ended.
    std::vector<FileOutcome> run(const std::vector<BatchJob>& jobs, const Finished& onFinished,
                                 std::stop_token stop = {});

    // Ends every office's call at once (the program ends now). Safe from any thread.
    void interruptAll();

private:
    void ended(int ticket, const FileOutcome& outcome);

    ConversionSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const Finished* m_onFinished = nullptr;
    std::vector<FileOutcome>* m_outcomes = nullptr;
    std::size_t m_pending = 0;
    std::unique_ptr<OfficePool> m_pool; // last: its workers end before the rest goes
};

} // namespace tallowmere

#pragma once

#include "FileConversion.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace tallowmere {

class OfficeSuite;

// Worker threads that each own an office and convert one file at a time, for a run that hands
// files out one by one as workers come free (see RunDriver). The workers and their offices live as
// long as the pool, so the offices stay warm between runs. With warm, each worker starts its office
// as soon as the pool is made; otherwise when its first file needs it.
//
// Every file handed out comes back exactly once through Finished. Files carry the stop token of
// their run: once it is stopped, a file still waiting comes back NotStarted and a file being
// converted has its office ended at once (whatever it is doing, starting included) and comes
// back Stopped unless it was complete; an office that starts ahead of any file is ended too, so
// that no file waits for it. So a run that counts its files back can never wait for ever,
// whenever the stop comes.
class OfficePool
{
public:
    using OfficeFactory = std::function<std::unique_ptr<OfficeSuite>()>;
    // Runs on the worker's thread when a file has ended.
    using Finished = std::function<void(const FileOutcome& outcome)>;

    explicit OfficePool(OfficeFactory factory, int workers, bool warm = true);
    // Ends every office (calls in progress fail at once) and joins the workers.
    ~OfficePool();
    OfficePool(const OfficePool&) = delete;
    OfficePool& operator=(const OfficePool&) = delete;

    int workers() const { return static_cast<int>(m_workers.size()); }
    // Hands a file to the next free worker (files wait in order while none is free); finished
    // gets its outcome.
    void submit(const BatchJob& job, const ConversionSettings& settings, std::stop_token stop,
                Finished finished);
    // Ends every office's call at once, busy or starting (the program is ending). Safe from any
    // thread.
    void interruptAll();

private:
    struct Task
    {
        BatchJob job;
        ConversionSettings settings;
        std::stop_token stop;
        // While the task waits: its stop ends the offices that are starting ahead of any file,
        // which the task would otherwise wait for.
        std::shared_ptr<void> whileWaiting;
        Finished finished;
    };
    struct Worker
    {
        std::thread thread;
        std::unique_ptr<OfficeSuite> office;
        bool busy = false;
        // The office's start ahead of any file; stopped when the pool ends or a run is stopped.
        std::stop_source start;
        bool starting = false;
    };
    void work(Worker& worker);
    void interruptStarting();

    OfficeFactory m_factory;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    std::vector<std::unique_ptr<Worker>> m_workers;
    int m_waiting = 0; // workers waiting for a task
    bool m_ending = false;
    bool m_warm = true;
};

} // namespace tallowmere

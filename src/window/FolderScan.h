#pragma once

#include "FolderIntake.h"
#include "FolderWalk.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tallowmere {

class FolderModel;

// Folder searches for the window, on a thread of their own, so that the window stays live
// however large the tree. What a search finds and what fails in it come back as calls on the
// window's thread, in order; searches asked for while one goes on follow it. Closing the window
// (stop, or the scan going) ends the search in progress at its next entry and drops the rest.
class FolderScan : public QObject
{
    Q_OBJECT
public:
    // What a search tells, each on the window's thread.
    struct Calls
    {
        RowSink rows;
        std::function<void(WalkStep step, const QString& reason)> stepFailed;
        // A part of the search failed (its number is the search's own); the rest goes on.
        std::function<void(int part, const QString& reason)> failed;
        std::function<void()> finished;
    };
    // The search itself, on the scan's thread: walks through the context, adds through add,
    // tells failures of its parts through failed.
    using Search =
        std::function<void(WalkContext& context, const RowSink& add,
                           const std::function<void(int part, const std::exception&)>& failed)>;

    explicit FolderScan(FolderModel& model, QObject* parent = nullptr);
    ~FolderScan() override;

    void start(Search search, Calls calls);
    // Ends the search in progress and drops those waiting; waits for the thread.
    void stop();
    // Until the last search asked for has told its end.
    bool busy() const { return m_pending > 0; }

private:
    struct Job
    {
        Search search;
        Calls calls;
    };
    void work();
    // Runs on the window's thread, unless the scan has been stopped meanwhile.
    void post(std::function<void()> call);

    FolderModel& m_model;
    int m_pending = 0; // searches asked for whose end has not been told (the window's thread)
    mutable std::mutex m_mutex;
    std::deque<Job> m_jobs;
    bool m_working = false;
    std::stop_source m_stop;
    std::thread m_thread;
};

} // namespace tallowmere

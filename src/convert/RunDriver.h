#pragma once

#include "FileConversion.h"
#include "RunProgress.h"
#include "RunRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace tallowmere {

class OfficePool;

// One run of files through a pool of offices, the same for the window and batch mode. It hands
// the sources out as offices come free, in the order asked for; sources whose results share a
// name go one after the other in that order, so the last one's result stands; a source listed
// twice is converted once and both get its outcome. Every source comes back exactly once,
// counted in the run's tally, and the folders that received results are synced to disk when
// the run has ended.
//
// The stop: the caller's token, or stop(). From then on nothing more is handed out (those
// sources come back NotStarted), and the files in progress have their office calls ended and
// come back not done (see convertFile); so a stop at any moment ends the run promptly and no
// file it ends is a failure.
//
// Threads: everything but wake runs on the thread that drives the run. Outcomes arrive on the
// offices' threads; they wait in the run until takeInAndHandOut() takes them in, and wake says so.
// runToEnd() drives a whole run on a thread that has nothing else to do. The handlers are
// called from within takeInAndHandOut() and stop(), and must not call either again (nor wait in an
// event loop that might).
class RunDriver
{
public:
    enum class Order {
        AsListed,
        // The files that give the most work first (see expectedWork), so that several offices
        // finish close together instead of one converting the last large deck alone.
        MostWorkFirst
    };
    struct Source
    {
        QString path;
        qint64 size = 0; // for MostWorkFirst
    };
    struct Handlers
    {
        // Where a source's result goes, asked as it is about to be handed out (so a caller can
        // read its rule as it stands at this moment; asked again if it has to wait). Throws
        // Failure when no result can be named there: the source ends failed with that reason
        // (at ConversionStep::Output) and the others go on. It must not wait for the user.
        std::function<QString(std::size_t index)> output;
        // The source has been handed to an office.
        std::function<void(std::size_t index)> started;
        // A source has ended, with its record: once per source.
        std::function<void(std::size_t index, const FileRecord& file)> ended;
        // Called from an office's thread when takeInAndHandOut() has something to do, with no lock
        // of the driver's held; the driver stays alive until it returns. It may only make the
        // driving thread call takeInAndHandOut() later (post a call, signal a condition): it must
        // not call takeInAndHandOut() itself, nor wait for the driving thread.
        std::function<void()> wake;
    };

    RunDriver(OfficePool& pool, std::vector<Source> sources, Handlers handlers,
              ConversionSettings settings, Order order = Order::AsListed,
              std::stop_token stop = {});
    // Stops the run if it is still going and waits for its files to come back.
    ~RunDriver();
    RunDriver(const RunDriver&) = delete;
    RunDriver& operator=(const RunDriver&) = delete;

    // Takes in the outcomes that arrived, the stop if it came, and hands out what the offices
    // can take. The first call starts the run.
    void takeInAndHandOut();
    void stop();
    // Drives the run until every source is back.
    void runToEnd();

    bool done() const { return m_tally.ended() == static_cast<int>(m_sources.size()); }
    bool stopped() const { return m_stopTaken; }
    const RunTally& tally() const { return m_tally; }
    // The tally, the files in progress and when the run began, as they are now: what every
    // front end shows.
    RunProgress progress() const
    {
        return {m_tally, static_cast<int>(m_sources.size()), m_inProgress, m_started};
    }
    std::size_t size() const { return m_sources.size(); }
    // Where the source's result goes, once it is handed out (a source listed twice: where the
    // first's goes); once it has ended, only where a result was written.
    const QString& output(std::size_t index) const
    {
        return m_outputs[m_sameAs[index].value_or(index)];
    }
    // What became of the source, once it has ended: the run's record of it (none before).
    const FileRecord* file(std::size_t index) const
    {
        return m_records[index] ? &*m_records[index] : nullptr;
    }
    // The record of the sources that have ended, in the order they were listed.
    RunRecord record() const;
    // How many bytes of the pictures the files carry (FileOutcome::carriedPictures) the record
    // keeps in all, for the run's page: a few tens of kilobytes a deck, so some two thousand
    // decks. The page reads the rest from the files.
    static constexpr qint64 MostPictureBytesKept = qint64(64) << 20;

private:
    struct Arrived
    {
        std::size_t index;
        FileOutcome outcome;
    };
    void handOut();
    // Ends the source and the later listings of the same path.
    void endWithCopies(std::size_t index, const FileOutcome& outcome);
    void end(std::size_t index, const FileOutcome& outcome);
    void arrive(std::size_t index, const FileOutcome& outcome);

    OfficePool& m_pool;
    std::vector<Source> m_sources;
    Handlers m_handlers;
    ConversionSettings m_settings;
    std::vector<std::size_t> m_order; // the sources as they are handed out
    // For each source, the earlier one with the same path that is converted for it.
    std::vector<std::optional<std::size_t>> m_sameAs;
    QHash<std::size_t, std::vector<std::size_t>> m_copiesOf; // the other way round
    std::vector<QString> m_outputs;
    // What became of each source, once it has ended: the record the front ends render.
    std::vector<std::optional<FileRecord>> m_records;
    qint64 m_pictureBytes = 0; // of the pictures the record keeps
    std::size_t m_next = 0;    // in m_order
    std::vector<std::size_t> m_inProgress;
    std::set<QString> m_outputsInProgress;
    RunTally m_tally;
    RunProgress::Clock::time_point m_started = RunProgress::Clock::now();
    bool m_stopTaken = false;
    bool m_synced = false;

    std::stop_source m_stop; // the files' own stop, which the caller's token also stops
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Arrived> m_arrived;
    int m_filesAtOffices = 0; // handed to the pool and not arrived
    // Last: gone before the rest, so that it never calls into a driver half gone.
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_onCallersStop;
};

} // namespace tallowmere

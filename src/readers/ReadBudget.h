#pragma once

#include "Failure.h"

#include <QtGlobal>
#include <chrono>
#include <optional>
#include <stop_token>

namespace tallowmere {

// Why a look into a file was ended before it finished.
enum class LookEnd {
    // A chain of the file's tables comes back to a place it passed (a crafted or broken file).
    Loop,
    // The file would have the look read or keep more than a file's budget.
    TooLarge,
    // The look took longer than the file's time limit.
    TimedOut,
    // The run was stopped.
    Stopped,
};

// A look that ended early, in the user's words; the file it was looking into fails with it (or,
// when the run was stopped, is left undone).
class LookEnded : public Failure
{
public:
    explicit LookEnded(LookEnd why);
    LookEnd why() const { return m_why; }

private:
    LookEnd m_why;
};

// Runs a look; why it ended early when the file's own tables ended it (a loop, the budget, the
// clock), nothing when it ended normally. A stop is thrown on: it is the run's, not the file's.
template <class Look> std::optional<LookEnd> lookEndedEarly(Look look)
{
    try {
        look();
    } catch (const LookEnded& end) {
        if (end.why() == LookEnd::Stopped)
            throw;
        return end.why();
    }
    return std::nullopt;
}

// What one look into one file may spend: the run's stop, the file's time limit, the bytes it may
// read from the file and unpack (in total, over every table, stream and member), and the bytes it
// may keep in memory (in total). Every reader charges what it reads and keeps here and checks the
// stop and the clock as it goes, so that no file, however crafted, holds a run: a look that
// overruns throws LookEnded. Used by one thread at a time.
class ReadBudget
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr qint64 DefaultMostRead = qint64(1) << 30;
    static constexpr qint64 DefaultMostKept = qint64(256) << 20;

    ReadBudget() = default;
    ReadBudget(std::stop_token stop, Clock::duration timeLimit)
        : m_stop(std::move(stop)), m_deadline(Clock::now() + timeLimit)
    {}

    // What the limits are (tests and benchmarks set smaller ones).
    void setLimits(qint64 mostRead, qint64 mostKept)
    {
        m_mostRead = mostRead;
        m_mostKept = mostKept;
    }

    // Counts bytes read or unpacked; throws when the total passes the budget, the run was
    // stopped or the time is up.
    void read(qint64 bytes);
    // Counts bytes kept in memory (they stay counted: the budget is for the whole look); throws
    // as read does.
    void keep(qint64 bytes);
    // Only the stop and the clock: for loops that read nothing new.
    void check() const;
    // Whether this many more bytes could be kept (for a declared size, before anything is
    // allocated from it).
    bool couldKeep(qint64 bytes) const { return bytes >= 0 && bytes <= m_mostKept - m_kept; }

    qint64 bytesRead() const { return m_read; }
    qint64 bytesKept() const { return m_kept; }

private:
    std::stop_token m_stop;
    Clock::time_point m_deadline = Clock::time_point::max();
    qint64 m_mostRead = DefaultMostRead;
    qint64 m_mostKept = DefaultMostKept;
    qint64 m_read = 0;
    qint64 m_kept = 0;
};

} // namespace tallowmere

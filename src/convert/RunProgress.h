#pragma once

#include "RunTally.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace tallowmere {

// What a run has come to at one moment: how its files ended so far, the files in progress and
// when it began. The run driver gives it out (RunDriver::progress) and every front end shows
// it as it is: batch mode's live line and summary, the window's bar and caption. None counts
// for itself, and all estimate the rest of the run the same way.
struct RunProgress
{
    using Clock = std::chrono::steady_clock;

    RunTally tally;
    int total = 0;
    // By index, in the order they were handed out.
    std::vector<std::size_t> inProgress;
    Clock::time_point started = Clock::now();

    double elapsedSeconds(Clock::time_point now = Clock::now()) const
    {
        return std::chrono::duration<double>(now - started).count();
    }
    // Files that really ended a minute, since the run began; nothing before the first has.
    std::optional<double> filesPerMinute(Clock::time_point now = Clock::now()) const
    {
        const double seconds = elapsedSeconds(now);
        if (tally.done() == 0 || seconds <= 0)
            return std::nullopt;
        return tally.done() * 60.0 / seconds;
    }
    // The time the files left will take at the rate so far.
    std::optional<double> secondsToGo(Clock::time_point now = Clock::now()) const
    {
        const std::optional<double> rate = filesPerMinute(now);
        if (!rate)
            return std::nullopt;
        return (total - tally.done()) * 60.0 / *rate;
    }
    // "0:42 elapsed, 4.5 files/min, 3:10 to go"; the rate and time to go once a file has ended.
    QString timesText(Clock::time_point now = Clock::now()) const;
};

// "0:42", "12:05", "1:02:03".
inline QString clockText(double seconds)
{
    const auto whole = static_cast<qint64>(seconds);
    if (whole >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// "4.5 files/min", with one decimal below ten.
inline QString rateText(double filesPerMinute)
{
    return QStringLiteral("%1 files/min").arg(filesPerMinute, 0, 'f', filesPerMinute < 10 ? 1 : 0);
}

inline QString RunProgress::timesText(Clock::time_point now) const
{
    QString text = clockText(elapsedSeconds(now)) + QStringLiteral(" elapsed");
    if (const std::optional<double> rate = filesPerMinute(now))
        text += QStringLiteral(", %1, %2 to go")
                    .arg(rateText(*rate), clockText(secondsToGo(now).value_or(0)));
    return text;
}

} // namespace tallowmere

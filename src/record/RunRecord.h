#pragma once

#include "FileOutcome.h"
#include "RunTally.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tallowmere {

// One source of a run and what became of it. Every front end renders this one record: the JSON
// report's line, the migration page's row, batch mode's terminal lines, the window's list and
// run report; a report read back gives it again.
struct FileRecord
{
    // How the source is in the run: the run ended it (converted, up to date, failed, or left by
    // a stop); it was named but is no source to convert (a pipe, a folder that cannot be
    // entered, an OpenDocument presentation, …); or a dry run planned it.
    enum class Listing { Ended, Skipped, Planned };
    Listing listing = Listing::Ended;
    QString source;
    // Where its result goes: its result, once converted or up to date.
    QString output;
    // What became of it. A planned source's: Converted for one to convert, UpToDate, or Failed
    // with the reason it would fail.
    FileOutcome outcome;
    // The kinds of its warnings the run took for losses (strict mode), in the order first met.
    QStringList losses;
    // Why a skipped name is no source; and the name's bytes, shown escaped, where it arrived
    // with stand-ins for some of them.
    QString reason;
    QString sourceBytes;

    // How a report says it ended: "converted", "up-to-date", "failed", "not-done", "skipped" or
    // "to-convert".
    QString status() const;
    // Whether its result stands: converted, or up to date.
    bool madeResult() const
    {
        return listing == Listing::Ended && (outcome.status == FileOutcome::Status::Converted ||
                                             outcome.status == FileOutcome::Status::UpToDate);
    }
};

// What a report's summary says of the run besides its counts.
struct RunFacts
{
    QString command; // the command line, or what started the run
    QString program; // "tallowmere 1.2.0"
    QString office;  // "LibreOffice 7.4", where known
};

// A run as a whole, as its summary gives it.
struct RunSummary
{
    RunTally tally;
    double seconds = 0;
    RunFacts facts;
    QDateTime finished;
};

// The record of a run, or of the reports of several runs read together (the shares of a run
// shared out): each source that ended, in the run's order, and each run's summary.
struct RunRecord
{
    QList<FileRecord> files;
    QList<RunSummary> summaries;
    // The report lines that held no record, each named ("REPORT, line N: no JSON object").
    QStringList leftOut;

    // The file record of the source, if the run has one.
    const FileRecord* fileOf(const QString& source) const;
};

} // namespace tallowmere

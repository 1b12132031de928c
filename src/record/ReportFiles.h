#pragma once

#include "RunRecord.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tallowmere {

// Where the lines of JSON reports go as they are read, one at a time, so that a reader of a
// million lines holds only the line it is on.
struct ReportLineSink
{
    std::function<void(FileRecord&&)> file;
    std::function<void(RunSummary&&)> summary;
    // A line that holds no record, named ("REPORT, line N: no JSON object").
    std::function<void(const QString&)> leftOut;
};

// A report line longer than this is no line of ours (a line with every slide shown side by side
// is a few megabytes).
inline constexpr qint64 LongestReportLine = qint64(64) << 20;

// Reads JSON reports (JSON Lines, as batch mode writes them), in order, line by line. Lines that
// are no JSON object, hold no record of a source or are longer than LongestReportLine are left
// out and named (a killed run's last line may be cut); empty lines are passed over. Throws
// Failure when a report cannot be read.
void readReports(const QStringList& reports, const ReportLineSink& sink);

// The whole record of the reports (for a few reports of a modest run).
RunRecord readReportLines(const QStringList& reports);

} // namespace tallowmere

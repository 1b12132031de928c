#pragma once

#include "RunRecord.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace tallowmere {

// A run's record as its JSON report gives it (JSON Lines: the lines batch mode writes, the
// window keeps between sittings and the migration page is drawn from), and back.

// The line of a source: source, output, status, and as the listing has them the seconds, the
// slides, the error or the reason, the attempts, the warnings with their slides and files, the
// kinds taken for losses, what source and result hold, each slide's look, the slides shown side
// by side and the pictures the run drew; a dry run's lines say so ("dry-run").
QJsonObject fileReportLine(const FileRecord& file);
// The summary line: the counts, the time, the facts and when the run ended.
QJsonObject summaryReportLine(const RunSummary& summary);

bool isSummaryLine(const QJsonObject& line);
// A source's line read back (a report may be anyone's: what is not as a report writes it reads
// as nothing); none when the line is no source's, or its status is none a report gives.
std::optional<FileRecord> fileRecordOf(const QJsonObject& line);
RunSummary runSummaryOf(const QJsonObject& line);

// Lines in the order given, read back; lines that are neither a source's nor a summary are
// passed over.
RunRecord runRecordOf(const QList<QJsonObject>& lines);
// The record's lines: its sources, then its summaries.
QList<QJsonObject> reportLinesOf(const RunRecord& record);

} // namespace tallowmere

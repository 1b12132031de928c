#pragma once

#include "FileConversion.h"
#include "RunTally.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tallowmere {

// What a report's summary says of the run besides its counts.
struct RunFacts
{
    QString command; // the command line, or what started the run
    QString program; // "tallowmere 1.2.0"
    QString office;  // "LibreOffice 7.4", where known

    // The facts of a run started by this command, with this program's version and the office
    // it finds.
    static RunFacts ofThisProgram(const QString& command);
};

// The report line of a source that ended (the JSON report's, and what the migration page is
// drawn from): source, output, status, seconds, slides, and as there are any the error, the
// attempts, the warnings with their slides, the kinds strict mode took for losses, the content
// of source and result, each slide's look and the slides shown side by side.
QJsonObject fileReportLine(const QString& source, const QString& output, const FileOutcome& outcome,
                           const QStringList& losses = {});
// The summary line: the counts, the time, the facts and when it ended (now, unless given).
QJsonObject summaryReportLine(const RunTally& tally, double seconds, const RunFacts& facts,
                              const QDateTime& finished = QDateTime::currentDateTime());

} // namespace tallowmere

/*
 * Streams reports from disk into a sink: readReports opens the files in turn, nextLine hands over
 * one bounded line at a time, and what the line's JSON holds decides which of the sink's functions
 * gets it. readReportLines is the same pass with a sink that gathers everything into one
 * RunRecord. A report that cannot be opened throws only after the lines of the reports before it
 * have reached the sink.
 */
#include "ReportFiles.h"

#include "Failure.h"
#include "ReportLine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tallowmere {

namespace {

// The next line of the file, read a piece at a time so that a longer line than the longest
// is passed over to its end, never held whole, and said to be too long.
QByteArray nextLine(QFile& file, bool& tooLong)
{
    static thread_local char piece[64 * 1024];
    QByteArray line;
    tooLong = false;
    do {
        // readLine ends what it reads with a zero byte, so one piece brings at most 65535 bytes of
        // the line.
        const qint64 got = file.readLine(piece, sizeof piece);
        if (got <= 0)
            break;
        // Tested before appending, so the held line never passes the limit. The flag stays set for
        // the rest of the call: later pieces are read and dropped up to the line break, and the
        // next call starts on a fresh line.
        if (line.size() + got > LongestReportLine) {
            tooLong = true;
            line.clear();
        }
        if (!tooLong)
            line.append(piece, qsizetype(got));
        if (piece[got - 1] == '\n')
            break;
    } while (!file.atEnd());
    return tooLong ? QByteArray() : line;
}

} // namespace

void readReports(const QStringList& reports, const ReportLineSink& sink)
{
    for (const QString& report : reports) {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("the report cannot be read: ") + report +
                          QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        // Blank and left-out lines are counted too, so the number given to the sink is the line's
        // place in its file.
        for (qint64 number = 1; !file.atEnd(); ++number) {
            bool tooLong = false;
            const QByteArray line = nextLine(file, tooLong);
            if (tooLong) {
                sink.leftOut(QStringLiteral("%1, line %2: longer than a report line")
                                 .arg(report)
                                 .arg(number));
                continue;
            }
            if (line.trimmed().isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            const QJsonObject object = document.object();
            if (!document.isObject()) {
                sink.leftOut(QStringLiteral("%1, line %2: no JSON object").arg(report).arg(number));
            } else if (isSummaryLine(object)) {
                sink.summary(runSummaryOf(object));
            } else if (std::optional<FileRecord> source = fileRecordOf(object)) {
                sink.file(std::move(*source));
            } else {
                sink.leftOut(
                    QStringLiteral("%1, line %2: no record of a source").arg(report).arg(number));
            }
        }
    }
}

RunRecord readReportLines(const QStringList& reports)
{
    RunRecord record;
    readReports(reports,
                {[&](FileRecord&& file) { record.files.append(std::move(file)); },
                 [&](RunSummary&& summary) { record.summaries.append(std::move(summary)); },
                 [&](const QString& line) { record.leftOut.append(line); }});
    return record;
}

} // namespace tallowmere

/*
 * Writes a run's report as JSON lines and, when asked, keeps the same entries in memory as a run
 * record. The constructor settles whether the destination may be written over and empties it.
 * After that addSkipped and addPlanned build a FileRecord for add, the two summary methods build a
 * totals object, and each line goes out through write. A failed write does not throw: the first
 * one is remembered and silences later lines, while the record goes on filling.
 */
#include "BatchReport.h"

#include "BatchSources.h"
#include "Failure.h"
#include "FileConversion.h"
#include "ReportLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// The open file is empty, or its first line is a line of our reports. Read through a second
// description of this very file (the one held is for writing only).
bool emptyOrOurReport(int descriptor)
{
    QFile file(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A first line longer than 1 MiB is cut here, no longer parses, gives an empty object and so
    // gets the file refused.
    const QByteArray first = file.readLine(1 << 20).trimmed();
    // A file holding just a newline counts as empty; a blank first line with more after it does
    // not.
    if (first.isEmpty())
        return file.atEnd();
    const QJsonObject line = QJsonDocument::fromJson(first).object();
    // Either form is enough, because a run without sources leaves a report whose first line is
    // already the summary.
    return line.contains(QStringLiteral("summary")) ||
           (line.contains(QStringLiteral("source")) && line.contains(QStringLiteral("status")));
}

std::function<void()>& rival()
{
    static std::function<void()> placed;
    return placed;
}

} // namespace

void BatchReport::setRivalForTests(std::function<void()> placed)
{
    rival() = std::move(placed);
}

BatchReport::BatchReport(const QString& path, const IsSource& isSource, bool keepRecord)
    : m_path(path), m_keepRecord(keepRecord)
{
    if (path.isEmpty())
        return;
    if (path == QLatin1String("-")) {
        if (!m_file.open(stdout, QIODevice::WriteOnly))
            throw Failure(QStringLiteral("the report cannot be written to standard output"));
        return;
    }
    // Opened without truncation, looked at through the descriptor, and only then emptied: a
    // file that someone puts under the name after the look is never touched. Devices and pipes
    // (a terminal, a consumer's FIFO) are written as they are.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno == EISDIR)
            throw Failure(QStringLiteral("the report cannot be written: ") + path +
                          QStringLiteral(" is a folder"));
        throw Failure(QStringLiteral("the report cannot be written: ") + path +
                      QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                      QLatin1Char(')'));
    }
    const auto refuse = [&](const QString& why) {
        ::close(descriptor);
        throw Failure(why + path);
    };
    struct stat info
    {
    };
    if (::fstat(descriptor, &info) != 0)
        refuse(QStringLiteral("the report cannot be written: "));
    // Compared by device and inode, so a source reached through a symbolic or hard link is
    // recognised too. This has to come before the look at the content, which an empty source would
    // pass.
    if (isSource && isSource(info.st_dev, info.st_ino))
        refuse(QStringLiteral("the report would write over a file to convert: "));
    if (S_ISREG(info.st_mode) && !emptyOrOurReport(descriptor))
        refuse(QStringLiteral("the report would write over a file that is not a report: "));
    if (rival())
        rival()();
    // Writing then starts at offset 0, since the look read through its own description and did not
    // move this one. Pipes and terminals are left out because ftruncate fails on them.
    if (S_ISREG(info.st_mode) && ::ftruncate(descriptor, 0) != 0)
        refuse(QStringLiteral("the report cannot be written: "));
    // Once this succeeds m_file owns the descriptor and closes it; until then each failing path
    // has to close it itself.
    if (!m_file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Failure(QStringLiteral("the report cannot be written: ") + path);
    }
}

void BatchReport::write(const QJsonObject& object)
{
    // Without a report path m_file was never opened and this does nothing. After a failure no
    // further line is tried, so the message keeps the first cause and nothing follows a line that
    // may be torn.
    if (!m_file.isOpen() || !m_writeError.isEmpty())
        return;
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    if (m_file.write(line) != line.size() || !m_file.flush())
        m_writeError = QStringLiteral("the report could not be written: ") +
                       (m_path == QLatin1String("-") ? QStringLiteral("standard output") : m_path) +
                       QStringLiteral(" (") + m_file.errorString() + QLatin1Char(')');
}

void BatchReport::add(const FileRecord& file)
{
    write(fileReportLine(file));
    // Kept whether or not the line reached a file, so the record is complete even with no report
    // path.
    if (m_keepRecord)
        m_record.files.append(file);
}

void BatchReport::addSkipped(const QString& source, const QString& reason,
                             const QByteArray& nameBytes)
{
    FileRecord skipped;
    skipped.listing = FileRecord::Listing::Skipped;
    skipped.source = source;
    skipped.reason = reason;
    if (!nameBytes.isEmpty())
        skipped.sourceBytes = escapedBytes(nameBytes);
    add(skipped);
}

void BatchReport::addSummary(const BatchTally& tally, const RunFacts& facts)
{
    const RunSummary summary{tally, tally.seconds, facts, QDateTime::currentDateTime()};
    QJsonObject line = summaryReportLine(summary);
    // These two go on the written line alone; the record below gets the summary as it was built
    // above.
    line.insert(QStringLiteral("with-losses"), tally.withLosses);
    line.insert(QStringLiteral("skipped"), tally.skipped);
    write(line);
    if (m_keepRecord)
        m_record.summaries.append(summary);
}

void BatchReport::addPlanned(const QString& source, const QString& output, const FilePlan& plan)
{
    FileRecord planned;
    planned.listing = FileRecord::Listing::Planned;
    planned.source = source;
    planned.output = output;
    // A plan borrows the statuses of a finished run: Converted here means that the source would be
    // converted, and the Planned listing tells the two apart.
    switch (plan.decision) {
    case FilePlan::Decision::Convert:
        planned.outcome.status = FileOutcome::Status::Converted;
        break;
    case FilePlan::Decision::UpToDate:
        planned.outcome.status = FileOutcome::Status::UpToDate;
        break;
    case FilePlan::Decision::Fail:
        planned.outcome.status = FileOutcome::Status::Failed;
        planned.outcome.error = plan.reason;
        break;
    }
    add(planned);
}

void BatchReport::addPlanSummary(const BatchPlanTally& plan)
{
    const QJsonObject line{{QStringLiteral("summary"), true},
                           {QStringLiteral("dry-run"), true},
                           {QStringLiteral("to-convert"), plan.toConvert},
                           {QStringLiteral("up-to-date"), plan.upToDate},
                           {QStringLiteral("failed"), plan.failing},
                           {QStringLiteral("skipped"), plan.skipped}};
    write(line);
    // The record holds run summaries, not plan tallies, so the line just built is turned into one.
    if (m_keepRecord)
        m_record.summaries.append(runSummaryOf(line));
}

} // namespace tallowmere

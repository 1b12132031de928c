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
    const QByteArray first = file.readLine(1 << 20).trimmed();
    if (first.isEmpty())
        return file.atEnd();
    const QJsonObject line = QJsonDocument::fromJson(first).object();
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

BatchReport::BatchReport(const QString& path, const IsSource& isSource, bool keepLines)
    : m_path(path), m_keepLines(keepLines)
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
    if (isSource && isSource(info.st_dev, info.st_ino))
        refuse(QStringLiteral("the report would write over a file to convert: "));
    if (S_ISREG(info.st_mode) && !emptyOrOurReport(descriptor))
        refuse(QStringLiteral("the report would write over a file that is not a report: "));
    if (rival())
        rival()();
    if (S_ISREG(info.st_mode) && ::ftruncate(descriptor, 0) != 0)
        refuse(QStringLiteral("the report cannot be written: "));
    if (!m_file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Failure(QStringLiteral("the report cannot be written: ") + path);
    }
}

void BatchReport::write(const QJsonObject& object)
{
    if (m_keepLines)
        m_lines.append(object);
    if (!m_file.isOpen() || !m_writeError.isEmpty())
        return;
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    if (m_file.write(line) != line.size() || !m_file.flush())
        m_writeError = QStringLiteral("the report could not be written: ") +
                       (m_path == QLatin1String("-") ? QStringLiteral("standard output") : m_path) +
                       QStringLiteral(" (") + m_file.errorString() + QLatin1Char(')');
}

void BatchReport::addFile(const QString& source, const QString& output, const FileOutcome& outcome,
                          const QStringList& losses)
{
    write(fileReportLine(source, output, outcome, losses));
}

void BatchReport::addSkipped(const QString& source, const QString& reason,
                             const QByteArray& nameBytes)
{
    QJsonObject line{{QStringLiteral("source"), source},
                     {QStringLiteral("output"), QString()},
                     {QStringLiteral("status"), QStringLiteral("skipped")},
                     {QStringLiteral("reason"), reason}};
    if (!nameBytes.isEmpty())
        line.insert(QStringLiteral("source-bytes"), escapedBytes(nameBytes));
    write(line);
}

void BatchReport::addSummary(const BatchTally& tally, const RunFacts& facts)
{
    QJsonObject line = summaryReportLine(tally, tally.seconds, facts);
    line.insert(QStringLiteral("with-losses"), tally.withLosses);
    line.insert(QStringLiteral("skipped"), tally.skipped);
    write(line);
}

void BatchReport::addPlanned(const QString& source, const QString& output, bool upToDate)
{
    write({{QStringLiteral("source"), source},
           {QStringLiteral("output"), output},
           {QStringLiteral("status"),
            upToDate ? QStringLiteral("up-to-date") : QStringLiteral("to-convert")},
           {QStringLiteral("dry-run"), true}});
}

void BatchReport::addPlannedFailure(const QString& source, const QString& output,
                                    const QString& error)
{
    write({{QStringLiteral("source"), source},
           {QStringLiteral("output"), output},
           {QStringLiteral("status"), QStringLiteral("failed")},
           {QStringLiteral("error"), error},
           {QStringLiteral("dry-run"), true}});
}

void BatchReport::addPlanSummary(const BatchPlanTally& plan)
{
    write({{QStringLiteral("summary"), true},
           {QStringLiteral("dry-run"), true},
           {QStringLiteral("to-convert"), plan.toConvert},
           {QStringLiteral("up-to-date"), plan.upToDate},
           {QStringLiteral("failed"), plan.failing},
           {QStringLiteral("skipped"), plan.skipped}});
}

} // namespace tallowmere

/*
 * Writes the outcome of a batch as JSON, one compact object to a line. The constructor opens the
 * file or leaves it closed, and that open state is the only switch: the add functions build their
 * objects regardless and write() drops them when there is no file. The caller adds the summary
 * after the last source.
 */
#include "BatchReport.h"

#include "Failure.h"
#include "FileConversion.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tallowmere {

namespace {

QString statusName(FileOutcome::Status status)
{
    switch (status) {
    case FileOutcome::Status::Converted:
        return QStringLiteral("converted");
    case FileOutcome::Status::UpToDate:
        return QStringLiteral("up-to-date");
    case FileOutcome::Status::Failed:
        return QStringLiteral("failed");
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case FileOutcome::Status::NotStarted:
        break;
    }
    return QStringLiteral("not-done");
}

} // namespace

BatchReport::BatchReport(const QString& path)
{
    if (path.isEmpty())
        return;
    m_file.setFileName(path);
    // Truncate discards whatever an earlier run left under this path.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(QStringLiteral("the report cannot be written: ") + path +
                      QStringLiteral(" (") + m_file.errorString() + QLatin1Char(')'));
}

void BatchReport::write(const QJsonObject& object)
{
    if (!m_file.isOpen())
        return;
    // Compact form escapes line breaks inside strings, so an object never spreads over two lines.
    m_file.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}

void BatchReport::addFile(const QString& source, const QString& output, const FileOutcome& outcome)
{
    // Seconds are kept to three decimals: 1.23456 becomes 1235 / 1000.0 = 1.235.
    QJsonObject line{{QStringLiteral("source"), source},
                     {QStringLiteral("output"), output},
                     {QStringLiteral("status"), statusName(outcome.status)},
                     {QStringLiteral("seconds"), qRound(outcome.seconds * 1000) / 1000.0},
                     {QStringLiteral("slides"), outcome.slides}};
    if (outcome.failed())
        line.insert(QStringLiteral("error"), outcome.error);
    write(line);
}

void BatchReport::addSkipped(const QString& source, const QString& reason)
{
    // Carries the same keys as a failed file, so a reader needs no special case.
    write({{QStringLiteral("source"), source},
           {QStringLiteral("output"), QString()},
           {QStringLiteral("status"), QStringLiteral("failed")},
           {QStringLiteral("error"), reason},
           {QStringLiteral("seconds"), 0},
           {QStringLiteral("slides"), 0}});
}

void BatchReport::addSummary(const BatchTally& tally)
{
    // One decimal is enough here: 12.34 becomes 123 / 10.0 = 12.3.
    write({{QStringLiteral("summary"), true},
           {QStringLiteral("converted"), tally.converted},
           {QStringLiteral("up-to-date"), tally.upToDate},
           {QStringLiteral("failed"), tally.failed},
           {QStringLiteral("not-done"), tally.notDone},
           {QStringLiteral("seconds"), qRound(tally.seconds * 10) / 10.0}});
}

} // namespace tallowmere

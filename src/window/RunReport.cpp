/*
 * Collects the ended files of a run in reading order and writes them out as plain text or JSON.
 * entryOf turns a file's record into an entry, and add puts it in its place and takes over the
 * run's tally, so the totals come from that tally and not from counting entries. begin resets the
 * whole report for the next run. The numeric order of Outcome is the sort key, the value stored in
 * the JSON and the range fromJson checks, so a change to the enum's order also changes how stored
 * reports read.
 */
#include "RunReport.h"

#include <QDir>
#include <QJsonArray>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace tallowmere {

namespace {

// Names the two clean outcomes and lets the rest through, so an outcome added later would be
// listed until it is excluded here.
bool toActOn(const RunReport::Entry& entry)
{
    return entry.outcome != RunReport::Outcome::Converted &&
           entry.outcome != RunReport::Outcome::UpToDate;
}

// What the result does not keep, a line for each.
QString warningLines(const FileOutcome& outcome)
{
    QStringList lines;
    for (const MigrationWarning& warning : outcome.warnings)
        lines.append(warning.text);
    return lines.join(QLatin1Char('\n'));
}

RunReport::Outcome reportOutcome(const FileOutcome& outcome)
{
    // The order decides: a file that was not done or failed is reported as such whatever warnings
    // it has, and an up-to-date file stays UpToDate even with warnings, which entryOf still puts
    // in the entry's text.
    if (outcome.notDone())
        return RunReport::Outcome::NotConverted;
    if (outcome.failed())
        return RunReport::Outcome::Failed;
    if (outcome.status == FileOutcome::Status::UpToDate)
        return RunReport::Outcome::UpToDate;
    return outcome.warnings.isEmpty() ? RunReport::Outcome::Converted
                                      : RunReport::Outcome::ConvertedWithWarnings;
}

} // namespace

RunReport::Entry RunReport::entryOf(const FileRecord& file, int position)
{
    const FileOutcome& outcome = file.outcome;
    // What a stop left is no failure of the file's.
    const QString cause =
        outcome.failed()    ? outcome.error
        : outcome.notDone() ? QStringLiteral("The run was stopped before this file was converted.")
                            : warningLines(outcome);
    // The output path is passed on only where a result was made; an empty one makes text() leave
    // out the result line.
    return {file.source, reportOutcome(outcome), cause, file.madeResult() ? file.output : QString(),
            position};
}

QString RunReport::folderToSaveIn() const
{
    // Falls back in steps: the chosen folder, then the documents folder, then home if the system
    // names no documents folder.
    QString folder = m_outputFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void RunReport::begin(const QString& outputFolder, QDateTime started)
{
    // clear() drops the entries alone; a new run must also lose the old tally and the trail, which
    // names the files of the previous run's report.
    m_entries.clear();
    m_tally = {};
    m_outputFolder = outputFolder;
    m_started = std::move(started);
    m_trail.clear();
}

void RunReport::add(Entry entry, const RunTally& tally)
{
    // Replaced, not summed: each call brings the totals so far.
    m_tally = tally;
    // Kept in reading order: the outcome's group, then the place in the list.
    const auto before = [](const Entry& a, const Entry& b) {
        // Compares the outcome first, then the position: a failure at position 7 comes before a
        // clean file at position 2, but after a failure at position 3.
        return std::pair(a.outcome, a.position) < std::pair(b.outcome, b.position);
    };
    // The binary search relies on the entries being in this order already. An entry equal to one
    // in the list goes after it.
    m_entries.insert(std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry, before),
                     std::move(entry));
}

QList<RunReport::Entry> RunReport::toActOn() const
{
    QList<Entry> entries;
    // The qualified name is needed, as the member of the same name hides the free function here.
    // Copying keeps the reading order.
    std::copy_if(m_entries.cbegin(), m_entries.cend(), std::back_inserter(entries),
                 [](const Entry& entry) { return tallowmere::toActOn(entry); });
    return entries;
}

QString RunReport::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Failed:
        return QStringLiteral("Failed");
    case Outcome::ConvertedWithWarnings:
        return QStringLiteral("Converted with warnings");
    case Outcome::Converted:
        return QStringLiteral("Converted");
    case Outcome::UpToDate:
        return QStringLiteral("Up to date");
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    case Outcome::NotConverted:
        break;
    }
    return QStringLiteral("Not converted");
}

QString RunReport::text() const
{
    QString text = QStringLiteral("Run report, %1\n").arg(m_started.toString(Qt::ISODate));
    text += QStringLiteral("%1 files: %2, %3 failed, %4 not converted\n")
                .arg(m_tally.ended())
                .arg(m_tally.convertedText(true))
                .arg(m_tally.failed)
                .arg(m_tally.notDone);
    // Paths are joined with + and not put in by arg, so a "%1" in a folder or file name stays as
    // it is.
    text += m_outputFolder.isEmpty()
                ? QStringLiteral("Results beside their sources\n")
                : QStringLiteral("Output folder: ") + m_outputFolder + QLatin1Char('\n');
    for (const Entry& entry : m_entries) {
        text += QLatin1Char('\n') + outcomeText(entry.outcome) + QStringLiteral(": ") + entry.file +
                QLatin1Char('\n');
        if (!entry.result.isEmpty())
            text += QStringLiteral("    Result: ") + entry.result + QLatin1Char('\n');
        // An empty text adds no lines, and blank lines inside a text are dropped.
        for (const QString& line : entry.what.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    return text;
}

namespace {

// The tally's counts by the names the report lines give them.
struct TallyCount
{
    const char* name;
    // A pointer to the member lets toJson read and fromJson write the same count through one
    // table.
    int RunTally::*count;
};
// A count missing from this table is lost when a report is stored and read back. Renaming an entry
// makes the counts stored under the old name read as 0.
constexpr TallyCount TallyCounts[] = {
    {"converted", &RunTally::converted},    {"with-warnings", &RunTally::withWarnings},
    {"with-losses", &RunTally::withLosses}, {"up-to-date", &RunTally::upToDate},
    {"failed", &RunTally::failed},          {"not-converted", &RunTally::notDone}};

} // namespace

QJsonObject RunReport::toJson() const
{
    QJsonArray entries;
    for (const Entry& entry : m_entries)
        entries.append(QJsonObject{{QStringLiteral("file"), entry.file},
                                   {QStringLiteral("outcome"), static_cast<int>(entry.outcome)},
                                   {QStringLiteral("what"), entry.what},
                                   {QStringLiteral("result"), entry.result},
                                   {QStringLiteral("position"), entry.position}});
    QJsonObject tally;
    for (const TallyCount& count : TallyCounts)
        tally.insert(QLatin1String(count.name), m_tally.*count.count);
    return {{QStringLiteral("output-folder"), m_outputFolder},
            {QStringLiteral("started"), m_started.toString(Qt::ISODateWithMs)},
            {QStringLiteral("trail"), QJsonArray::fromStringList(m_trail)},
            {QStringLiteral("tally"), tally},
            {QStringLiteral("entries"), entries}};
}

RunReport RunReport::fromJson(const QJsonObject& object)
{
    RunReport report;
    report.m_outputFolder = object.value(QStringLiteral("output-folder")).toString();
    report.m_started = QDateTime::fromString(object.value(QStringLiteral("started")).toString(),
                                             Qt::ISODateWithMs);
    for (const QJsonValue& file : object.value(QStringLiteral("trail")).toArray())
        report.m_trail.append(file.toString());
    const QJsonObject tally = object.value(QStringLiteral("tally")).toObject();
    // A missing or non-numeric count reads as 0, and a negative one such as -3 is raised to 0.
    for (const TallyCount& count : TallyCounts)
        report.m_tally.*count.count = std::max(0, tally.value(QLatin1String(count.name)).toInt());
    for (const QJsonValue& value : object.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = value.toObject();
        // Without a usable number this gives -1, which is below the first outcome and so drops the
        // entry.
        const int outcome = entry.value(QStringLiteral("outcome")).toInt(-1);
        const QString file = entry.value(QStringLiteral("file")).toString();
        // Outcomes 0 (Failed) to 4 (NotConverted) are taken. The check comes before the cast, so
        // no entry holds a value outside the enum.
        if (file.isEmpty() || outcome < static_cast<int>(Outcome::Failed) ||
            outcome > static_cast<int>(Outcome::NotConverted))
            continue;
        // Appended in stored order without sorting; toJson wrote the entries in reading order,
        // which a later add depends on.
        report.m_entries.append({file, static_cast<Outcome>(outcome),
                                 entry.value(QStringLiteral("what")).toString(),
                                 entry.value(QStringLiteral("result")).toString(),
                                 entry.value(QStringLiteral("position")).toInt()});
    }
    return report;
}

} // namespace tallowmere

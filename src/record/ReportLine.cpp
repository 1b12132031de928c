/*
 * Turns a run's record into report lines and back. reportLinesOf writes through fileReportLine and
 * summaryReportLine; runRecordOf reads through isSummaryLine, fileRecordOf and runSummaryOf. The
 * writer leaves out fields that hold nothing, such as warnings or pictures, and the reader gives a
 * missing field its default, so keys and defaults on the two sides must change together. The way
 * back is not exact: times and looks are rounded, and the failed step, the close error and the
 * office's cause are not written.
 */
#include "ReportLine.h"

#include <QJsonArray>

namespace tallowmere {

namespace {

QJsonArray numbers(const QList<int>& values)
{
    QJsonArray array;
    for (const int value : values)
        array.append(value);
    return array;
}

QJsonArray warningsJson(const QList<MigrationWarning>& warnings)
{
    QJsonArray array;
    for (const MigrationWarning& warning : warnings) {
        QJsonObject object{{QStringLiteral("kind"), warning.kind},
                           {QStringLiteral("text"), warning.text}};
        // Slides and files are written only when the warning has some; warningsOf reads a missing
        // list as an empty one.
        if (!warning.slides.isEmpty())
            object.insert(QStringLiteral("slides"), numbers(warning.slides));
        if (!warning.files.isEmpty())
            object.insert(QStringLiteral("files"), QJsonArray::fromStringList(warning.files));
        array.append(object);
    }
    return array;
}

// The line of a source that ended in the run.
QJsonObject endedLine(const FileRecord& file)
{
    const FileOutcome& outcome = file.outcome;
    // Seconds are kept to the millisecond: 12.34567 becomes 12346 and is written as 12.346. A
    // failed file gives 0 slides, whatever its outcome counted.
    QJsonObject line{{QStringLiteral("source"), file.source},
                     {QStringLiteral("output"), file.output},
                     {QStringLiteral("status"), file.status()},
                     {QStringLiteral("seconds"), qRound(outcome.seconds * 1000) / 1000.0},
                     {QStringLiteral("slides"), outcome.failed() ? 0 : outcome.slides}};
    if (outcome.failed())
        line.insert(QStringLiteral("error"), outcome.error);
    // Only converted and failed files state their attempts; for the others fileRecordOf falls back
    // to 1, which is also the outcome's default.
    if (!outcome.notDone() && outcome.status != FileOutcome::Status::UpToDate)
        line.insert(QStringLiteral("attempts"), outcome.attempts);
    if (!outcome.warnings.isEmpty()) {
        line.insert(QStringLiteral("warnings"), warningsJson(outcome.warnings));
        if (!file.losses.isEmpty())
            line.insert(QStringLiteral("losses"), QJsonArray::fromStringList(file.losses));
    }
    if (!outcome.slideSimilarity.isEmpty()) {
        // Each slide's similarity as stored and as read, to three places.
        QJsonArray looks;
        // 0.98765 becomes 988 and is written as 0.988. The entries carry no slide number, so their
        // order alone ties a look to its slide.
        for (const double similarity : outcome.slideSimilarity)
            looks.append(qRound(similarity * 1000) / 1000.0);
        line.insert(QStringLiteral("looks"), looks);
    }
    if (!outcome.slidesShown.isEmpty())
        line.insert(QStringLiteral("slides-shown"), shownSlidesJson(outcome.slidesShown));
    if (!outcome.sourcePicture.isEmpty())
        line.insert(QStringLiteral("source-picture"), reportPictureText(outcome.sourcePicture));
    if (!outcome.resultPicture.isEmpty())
        line.insert(QStringLiteral("result-picture"), reportPictureText(outcome.resultPicture));
    // The result's receipt decides whether there is any content: a source receipt without one is
    // not written.
    if (outcome.resultReceipt) {
        QJsonObject content{{QStringLiteral("result"), receiptJson(*outcome.resultReceipt)}};
        if (outcome.sourceReceipt)
            content.insert(QStringLiteral("source"), receiptJson(*outcome.sourceReceipt));
        line.insert(QStringLiteral("content"), content);
    }
    return line;
}

QList<MigrationWarning> warningsOf(const QJsonArray& array)
{
    QList<MigrationWarning> warnings;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        MigrationWarning warning(object.value(QStringLiteral("kind")).toString(),
                                 object.value(QStringLiteral("text")).toString());
        // toInt gives 0 for whatever is no whole number, so the test drops text and 2.5 along with
        // 0 and negative numbers, and slide numbers start at 1.
        for (const QJsonValue& slide : object.value(QStringLiteral("slides")).toArray())
            if (const int number = slide.toInt(); number > 0)
                warning.slides.append(number);
        for (const QJsonValue& file : object.value(QStringLiteral("files")).toArray())
            if (file.isString())
                warning.files.append(file.toString());
        warnings.append(warning);
    }
    return warnings;
}

QStringList stringsOf(const QJsonValue& value)
{
    // A value that is no array counts as an empty one, so a missing key gives an empty list; items
    // that are not strings are dropped, not turned into text.
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        if (item.isString())
            strings.append(item.toString());
    return strings;
}

} // namespace

QJsonObject fileReportLine(const FileRecord& file)
{
    switch (file.listing) {
    case FileRecord::Listing::Ended:
        return endedLine(file);
    // The outcome is not looked at for a skipped name: status() answers from the listing alone,
    // and the reason takes the place of an error.
    case FileRecord::Listing::Skipped: {
        QJsonObject line{{QStringLiteral("source"), file.source},
                         {QStringLiteral("output"), QString()},
                         {QStringLiteral("status"), file.status()},
                         {QStringLiteral("reason"), file.reason}};
        if (!file.sourceBytes.isEmpty())
            line.insert(QStringLiteral("source-bytes"), file.sourceBytes);
        return line;
    }
    case FileRecord::Listing::Planned:
        break;
    }
    // Only planned sources get here. The "dry-run" key is needed beside the status, because a
    // planned deck that is up to date has the same status word as one that ended so, and the key
    // is what makes fileRecordOf read it as Planned.
    QJsonObject line{{QStringLiteral("source"), file.source},
                     {QStringLiteral("output"), file.output},
                     {QStringLiteral("status"), file.status()},
                     {QStringLiteral("dry-run"), true}};
    if (file.outcome.failed())
        line.insert(QStringLiteral("error"), file.outcome.error);
    return line;
}

QJsonObject summaryReportLine(const RunSummary& summary)
{
    const RunTally& tally = summary.tally;
    // Seconds are kept to a tenth here, coarser than in a file's line: 75.26 becomes 753 and is
    // written as 75.3.
    return {{QStringLiteral("summary"), true},
            {QStringLiteral("converted"), tally.converted},
            {QStringLiteral("with-warnings"), tally.withWarnings},
            {QStringLiteral("up-to-date"), tally.upToDate},
            {QStringLiteral("failed"), tally.failed},
            {QStringLiteral("not-done"), tally.notDone},
            {QStringLiteral("seconds"), qRound(summary.seconds * 10) / 10.0},
            {QStringLiteral("command"), summary.facts.command},
            {QStringLiteral("program"), summary.facts.program},
            {QStringLiteral("office"), summary.facts.office},
            {QStringLiteral("finished"), summary.finished.toString(Qt::ISODate)}};
}

bool isSummaryLine(const QJsonObject& line)
{
    // Only a JSON true counts: a missing key, the number 1 or the text "true" all give false.
    return line.value(QStringLiteral("summary")).toBool();
}

std::optional<FileRecord> fileRecordOf(const QJsonObject& line)
{
    const QJsonValue source = line.value(QStringLiteral("source"));
    // A line that is marked as a summary is refused even if it names a source, so no line can be
    // read as both.
    if (!source.isString() || isSummaryLine(line))
        return std::nullopt;
    FileRecord file;
    file.source = source.toString();
    file.output = line.value(QStringLiteral("output")).toString();
    FileOutcome& outcome = file.outcome;
    const QString status = line.value(QStringLiteral("status")).toString();
    using Status = FileOutcome::Status;
    // Both words give Converted, and the listing set further down tells a plan from a finished
    // file. A file that was Stopped comes back as NotStarted, since both were written as
    // "not-done".
    if (status == QLatin1String("converted") || status == QLatin1String("to-convert"))
        outcome.status = Status::Converted;
    else if (status == QLatin1String("up-to-date"))
        outcome.status = Status::UpToDate;
    else if (status == QLatin1String("failed"))
        outcome.status = Status::Failed;
    else if (status == QLatin1String("not-done"))
        outcome.status = Status::NotStarted;
    else if (status == QLatin1String("skipped"))
        file.listing = FileRecord::Listing::Skipped;
    else
        return std::nullopt;
    // Comes after the status, so that "up-to-date" with "dry-run" true becomes a Planned record
    // whose outcome is UpToDate. "to-convert" is enough without the key.
    if (status == QLatin1String("to-convert") || line.value(QStringLiteral("dry-run")).toBool())
        file.listing = FileRecord::Listing::Planned;
    file.reason = line.value(QStringLiteral("reason")).toString();
    file.sourceBytes = line.value(QStringLiteral("source-bytes")).toString();
    file.losses = stringsOf(line.value(QStringLiteral("losses")));
    outcome.error = line.value(QStringLiteral("error")).toString();
    // Numbers out of range are pulled into it instead of costing the whole line: -5 seconds and -2
    // slides become 0, and 0 attempts become 1.
    outcome.seconds = std::max(0.0, line.value(QStringLiteral("seconds")).toDouble());
    outcome.slides = std::max(0, line.value(QStringLiteral("slides")).toInt());
    outcome.attempts = std::max(1, line.value(QStringLiteral("attempts")).toInt(1));
    outcome.warnings = warningsOf(line.value(QStringLiteral("warnings")).toArray());
    // An entry that is no number reads as 0 but still takes its place, so the looks after it stay
    // with their slides; 1.7 is cut to 1.
    for (const QJsonValue& look : line.value(QStringLiteral("looks")).toArray())
        outcome.slideSimilarity.append(std::clamp(look.toDouble(), 0.0, 1.0));
    outcome.slidesShown = shownSlidesFrom(line.value(QStringLiteral("slides-shown")).toArray());
    outcome.sourcePicture = reportPicture(line.value(QStringLiteral("source-picture")));
    outcome.resultPicture = reportPicture(line.value(QStringLiteral("result-picture")));
    const QJsonObject content = line.value(QStringLiteral("content")).toObject();
    // Tested for an object first, so that a missing receipt stays unset and can be told from one
    // that was given.
    if (const QJsonValue result = content.value(QStringLiteral("result")); result.isObject())
        outcome.resultReceipt = receiptFromJson(result.toObject());
    if (const QJsonValue deck = content.value(QStringLiteral("source")); deck.isObject())
        outcome.sourceReceipt = receiptFromJson(deck.toObject());
    return file;
}

RunSummary runSummaryOf(const QJsonObject& line)
{
    // A count that is missing, negative or no whole number reads as 0.
    const auto count = [&](const char* key) {
        return std::max(0, line.value(QLatin1String(key)).toInt());
    };
    RunSummary summary;
    summary.tally.converted = count("converted");
    summary.tally.withWarnings = count("with-warnings");
    summary.tally.withLosses = count("with-losses");
    summary.tally.upToDate = count("up-to-date");
    summary.tally.failed = count("failed");
    summary.tally.notDone = count("not-done");
    summary.seconds = std::max(0.0, line.value(QStringLiteral("seconds")).toDouble());
    // Filled by position, so the order must be that of the members of RunFacts; all three are
    // strings, and the compiler would not notice a swap.
    summary.facts = {line.value(QStringLiteral("command")).toString(),
                     line.value(QStringLiteral("program")).toString(),
                     line.value(QStringLiteral("office")).toString()};
    // A missing or unreadable time gives an invalid QDateTime, and the rest of the summary still
    // stands.
    summary.finished =
        QDateTime::fromString(line.value(QStringLiteral("finished")).toString(), Qt::ISODate);
    return summary;
}

RunRecord runRecordOf(const QList<QJsonObject>& lines)
{
    // Files and summaries go into separate lists, so how they were mixed in the input is not kept.
    // Lines passed over are not named in leftOut, as they are by readReportLines.
    RunRecord record;
    for (const QJsonObject& line : lines) {
        if (isSummaryLine(line))
            record.summaries.append(runSummaryOf(line));
        else if (std::optional<FileRecord> file = fileRecordOf(line))
            record.files.append(std::move(*file));
    }
    return record;
}

QList<QJsonObject> reportLinesOf(const RunRecord& record)
{
    QList<QJsonObject> lines;
    // Each file and each summary gives exactly one line; leftOut is not written.
    lines.reserve(record.files.size() + record.summaries.size());
    for (const FileRecord& file : record.files)
        lines.append(fileReportLine(file));
    for (const RunSummary& summary : record.summaries)
        lines.append(summaryReportLine(summary));
    return lines;
}

} // namespace tallowmere

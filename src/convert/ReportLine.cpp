/*
 * Turns the outcome of one source, or the tally of a whole run, into a JSON object for the report.
 * A source's line starts with five fixed entries and gains the others only where the outcome has
 * something for them, so a reader must expect keys to be absent. The summary has a fixed set of
 * keys. Nothing is written to a file here; the objects go back to the caller.
 */
#include "ReportLine.h"

#include "OfficeLocator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>

namespace tallowmere {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points out a new
// status; until it is handled, it would read "not-done".
QString statusName(FileOutcome::Status status)
{
    switch (status) {
    case FileOutcome::Status::Converted:
        return QStringLiteral("converted");
    case FileOutcome::Status::UpToDate:
        return QStringLiteral("up-to-date");
    case FileOutcome::Status::Failed:
        return QStringLiteral("failed");
    case FileOutcome::Status::NotStarted:
    case FileOutcome::Status::Stopped:
        break;
    }
    return QStringLiteral("not-done");
}

} // namespace

RunFacts RunFacts::ofThisProgram(const QString& command)
{
    // The office is searched for on each call, so the facts are best taken once for a run.
    return {command, QStringLiteral("tallowmere ") + QCoreApplication::applicationVersion(),
            officeProduct(OfficeLocator().find())};
}

QJsonObject fileReportLine(const QString& source, const QString& output, const FileOutcome& outcome,
                           const QStringList& losses)
{
    // Seconds are rounded to milliseconds: 1.23456 becomes 1235 / 1000.0 = 1.235. A failed source
    // reports 0 slides, whatever its outcome holds.
    QJsonObject line{{QStringLiteral("source"), source},
                     {QStringLiteral("output"), output},
                     {QStringLiteral("status"), statusName(outcome.status)},
                     {QStringLiteral("seconds"), qRound(outcome.seconds * 1000) / 1000.0},
                     {QStringLiteral("slides"), outcome.failed() ? 0 : outcome.slides}};
    if (outcome.failed())
        line.insert(QStringLiteral("error"), outcome.error);
    // The entry is left out, not set to 0, for a source that was up to date or not done.
    if (!outcome.notDone() && outcome.status != FileOutcome::Status::UpToDate)
        line.insert(QStringLiteral("attempts"), outcome.attempts);
    if (!outcome.warnings.isEmpty()) {
        QJsonArray warnings;
        for (const MigrationWarning& warning : outcome.warnings) {
            QJsonObject object{{QStringLiteral("kind"), warning.kind},
                               {QStringLiteral("text"), warning.text}};
            // A warning without slides or files gets no such key, rather than an empty array.
            if (!warning.slides.isEmpty()) {
                QJsonArray slides;
                for (const int slide : warning.slides)
                    slides.append(slide);
                object.insert(QStringLiteral("slides"), slides);
            }
            if (!warning.files.isEmpty())
                object.insert(QStringLiteral("files"), QJsonArray::fromStringList(warning.files));
            warnings.append(object);
        }
        line.insert(QStringLiteral("warnings"), warnings);
        // Nested in the warnings' branch: losses passed for an outcome without warnings are not
        // reported.
        if (!losses.isEmpty())
            line.insert(QStringLiteral("losses"), QJsonArray::fromStringList(losses));
    }
    if (!outcome.slideSimilarity.isEmpty()) {
        // Each slide's similarity as stored and as read, to three places.
        QJsonArray looks;
        // For example, 0.98765 becomes 988 / 1000.0 = 0.988. The array keeps the order of the
        // slides' values, so the position tells the slide.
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
    // The result's receipt decides whether there is a "content" entry at all; the source's is only
    // added beside it, and alone it writes nothing.
    if (outcome.resultReceipt) {
        QJsonObject content{{QStringLiteral("result"), receiptJson(*outcome.resultReceipt)}};
        if (outcome.sourceReceipt)
            content.insert(QStringLiteral("source"), receiptJson(*outcome.sourceReceipt));
        line.insert(QStringLiteral("content"), content);
    }
    return line;
}

QJsonObject summaryReportLine(const RunTally& tally, double seconds, const RunFacts& facts,
                              const QDateTime& finished)
{
    // The "summary" key, which a source's line does not have, tells the two kinds of line apart.
    // The time is kept to a tenth of a second: 83.46 becomes 835 / 10.0 = 83.5. Qt::ISODate writes
    // the end time without milliseconds.
    return {{QStringLiteral("summary"), true},
            {QStringLiteral("converted"), tally.converted},
            {QStringLiteral("with-warnings"), tally.withWarnings},
            {QStringLiteral("up-to-date"), tally.upToDate},
            {QStringLiteral("failed"), tally.failed},
            {QStringLiteral("not-done"), tally.notDone},
            {QStringLiteral("seconds"), qRound(seconds * 10) / 10.0},
            {QStringLiteral("command"), facts.command},
            {QStringLiteral("program"), facts.program},
            {QStringLiteral("office"), facts.office},
            {QStringLiteral("finished"), finished.toString(Qt::ISODate)}};
}

} // namespace tallowmere

#include "BatchMode.h"

#include "BatchConverter.h"
#include "BatchReport.h"
#include "BatchRequest.h"
#include "BatchSources.h"
#include "ExpectedWork.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileConversion.h"
#include "FolderWalk.h"
#include "InterruptWatch.h"
#include "LiveLine.h"
#include "UnoOffice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <stop_token>

namespace tallowmere {

namespace {

void toStandardError(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int usage(const std::function<void(const QString&)>& say, const QString& message)
{
    say(QStringLiteral("tallowmere: ") + message);
    say(QStringLiteral("Try 'tallowmere --help'."));
    return ExitUsage;
}

// Hands the files that give the most work out first, so that the offices finish close
// together instead of one converting the last large deck alone. With one office the order
// changes nothing, and the files are not looked into.
void mostWorkFirst(std::vector<BatchJob>& jobs, const QHash<QString, qint64>& sizes, int offices)
{
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const qint64 size = sizes.value(jobs[i].source);
        order.emplace_back(-(offices > 1 ? expectedWork(jobs[i].source, size) : size), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BatchJob> sorted;
    sorted.reserve(jobs.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(jobs[entry.second]));
    jobs = std::move(sorted);
}

QString signalName(int signal)
{
    return signal == SIGINT   ? QStringLiteral("SIGINT")
           : signal == SIGHUP ? QStringLiteral("SIGHUP")
                              : QStringLiteral("SIGTERM");
}

QString summaryLine(const BatchTally& tally, int signal)
{
    QString converted = QStringLiteral("%1 converted").arg(tally.converted);
    if (tally.withWarnings > 0)
        converted += QStringLiteral(" (%1 with warnings)").arg(tally.withWarnings);
    QString line = QStringLiteral("%1, %2 up to date, %3 failed, %4 skipped")
                       .arg(converted)
                       .arg(tally.upToDate)
                       .arg(tally.failed)
                       .arg(tally.skipped);
    if (signal != 0)
        line += QStringLiteral(", %1 not done (interrupted by %2)")
                    .arg(tally.notDone)
                    .arg(signalName(signal));
    return line + QStringLiteral(", %1 seconds").arg(tally.seconds, 0, 'f', 1);
}

// The name as it can be printed on one line: control characters escaped.
QString printable(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || code == 127 || (code >= 128 && code < 160))
            text += QStringLiteral("\\x%1").arg(static_cast<int>(code), 2, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else
            text += c;
    }
    return text;
}

} // namespace

bool wantsConsole(const QStringList& arguments)
{
    return std::any_of(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()),
                       arguments.cend(), [](const QString& argument) {
                           return argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
                       });
}

int runBatch(const QStringList& arguments, const BatchOptions& options)
{
    const auto say = options.report ? options.report : toStandardError;
    const ParsedBatchCommandLine parsed = parseBatchCommandLine(arguments);
    if (!parsed.printed.isEmpty()) {
        std::printf("%s", parsed.printed.toLocal8Bit().constData());
        return ExitConverted;
    }
    if (!parsed.request)
        return usage(say, parsed.usageError);
    const BatchRequest& request = *parsed.request;

    QElapsedTimer clock;
    clock.start();
    // A report or progress reader that goes away, or an office that dies while we write to its
    // pipe, must not end the batch: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList items = request.items;
    try {
        if (!request.filesFrom.isEmpty())
            items += readSourceList(request.filesFrom, request.nullSeparated);
    } catch (const Failure& failure) {
        return usage(say, failure.description());
    }

    auto makeOffice = options.makeOffice ? options.makeOffice : [&request](int limit) {
        UnoOffice::Options settings;
        settings.callTimeoutMs = limit * 1000;
        settings.memoryCeilingMiB = request.officeMemoryMiB;
        return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>(std::move(settings)));
    };
    ConversionSettings settings;
    settings.preview = request.preview;
    settings.skipUpToDate = !request.force;
    settings.keepResultsOfOtherSources = true;
    // One stop for everything: the folder walk, the queue, every worker and office.
    std::stop_source stop;
    std::mutex converterGuard;
    std::unique_ptr<BatchConverter> converter;
    InterruptWatch interrupts([&](int signal, int count) { // before any other thread starts
        if (count == 1) {
            stop.request_stop();
            return;
        }
        // A second signal: out at once, the offices ended first.
        {
            const std::lock_guard lock(converterGuard);
            if (converter)
                converter->interruptAll();
        }
        toStandardError(QStringLiteral("tallowmere: ended at once by a second signal"));
        std::_Exit(128 + signal);
    });
    {
        const std::lock_guard lock(converterGuard);
        converter = std::make_unique<BatchConverter>(
            [&] { return makeOffice(request.timeoutSeconds); }, request.jobs, settings);
    }

    BatchTally tally;
    int skippedAsFaults = 0;
    struct Skipped
    {
        QString path;
        QString why;
        QByteArray bytes; // the name's bytes, where it arrived with stand-ins for some
    };
    QList<Skipped> skipped;
    const QList<BatchSource> found = gatherSources(
        items, request.extension,
        [&](const QString& path, const QString& why) {
            if (!path.isEmpty() && !inShard(path, request.shard, request.shards))
                return;
            const QByteArray bytes = nameBytes(path);
            const QString shown = bytes.isEmpty() ? printable(path) : escapedBytes(bytes);
            const QString line = QStringLiteral("skipped: ") +
                                 (path.isEmpty() ? QString() : shown + QStringLiteral(": ")) + why;
            // An OpenDocument presentation is a result, not a source: skipped, no fault.
            if (why != QLatin1String(AlreadyOpenDocument))
                ++skippedAsFaults;
            ++tally.skipped;
            say(line);
            skipped.append({path, why, bytes});
        },
        stop.get_token());

    // A mirrored tree takes only sources below its root.
    if (!request.treeRoot.isEmpty()) {
        const QString root = request.treeRoot.endsWith(QLatin1Char('/'))
                                 ? request.treeRoot
                                 : request.treeRoot + QLatin1Char('/');
        for (const BatchSource& source : found)
            if (!source.path.startsWith(root))
                return usage(say, QStringLiteral("a source is not below the folder given to "
                                                 "--tree (%1): %2")
                                      .arg(request.treeRoot, printable(source.path)));
    }

    // The report is opened once the sources are known: it never writes over one of them.
    std::unique_ptr<BatchReport> report;
    try {
        QSet<QPair<quint64, quint64>> identities;
        for (const BatchSource& source : found)
            identities.insert({source.device, source.inode});
        report = std::make_unique<BatchReport>(request.reportFile, [&](dev_t device, ino_t inode) {
            return identities.contains({device, inode});
        });
    } catch (const Failure& failure) {
        return usage(say, failure.description());
    }
    for (const Skipped& name : std::as_const(skipped))
        report->addSkipped(name.path, name.why, name.bytes);

    QStringList sources;
    QHash<QString, qint64> sizes;
    for (const BatchSource& source : found) {
        sources.append(source.path);
        sizes.insert(source.path, source.size);
    }
    QStringList notes;
    std::vector<BatchJob> jobs;
    OutputAssignment assignment;
    assignment.decides = [&](const QString& source) {
        return inShard(source, request.shard, request.shards);
    };
    assignment.treeRoot = request.treeRoot;
    for (BatchJob& job : assignOutputs(sources, request.outFolder, &notes, assignment))
        if (inShard(job.source, request.shard, request.shards))
            jobs.push_back(std::move(job));
    if (request.shards == 1 || request.dryRun)
        for (const QString& note : notes)
            say(printable(note));

    if (request.dryRun) {
        // What would happen, in path order; nothing is started or written but the plan.
        BatchPlanTally plan;
        plan.skipped = tally.skipped;
        for (const BatchJob& job : jobs) {
            if (stop.stop_requested())
                break;
            // The run's own checks, which need no office: a file they refuse fails there.
            try {
                checkSource(job.source);
            } catch (const Failure& failure) {
                say(QStringLiteral("would fail: ") + printable(job.source) + QStringLiteral(": ") +
                    failure.description());
                report->addPlannedFailure(job.source, job.output, failure.description());
                ++plan.failing;
                continue;
            }
            const bool upToDate = !request.force && isUpToDate(job.source, job.output);
            say(upToDate ? QStringLiteral("up to date: ") + printable(job.output)
                         : QStringLiteral("convert: ") + printable(job.source) +
                               QStringLiteral(" -> ") + printable(job.output));
            report->addPlanned(job.source, job.output, upToDate);
            ++(upToDate ? plan.upToDate : plan.toConvert);
        }
        if (const int signal = interrupts.signal(); signal != 0) {
            say(QStringLiteral("dry run interrupted by %1").arg(signalName(signal)));
            return 128 + signal;
        }
        say(QStringLiteral("dry run: %1 to convert, %2 up to date, %3 failed, %4 skipped")
                .arg(plan.toConvert)
                .arg(plan.upToDate)
                .arg(plan.failing)
                .arg(plan.skipped));
        report->addPlanSummary(plan);
        if (!report->writeError().isEmpty())
            say(QStringLiteral("tallowmere: ") + report->writeError());
        return report->writeError().isEmpty() && skippedAsFaults + plan.failing == 0
                   ? ExitConverted
                   : ExitSomeFailed;
    }
    if (!request.treeRoot.isEmpty()) {
        QSet<QString> folders;
        for (const BatchJob& job : jobs)
            folders.insert(QFileInfo(job.output).path());
        for (const QString& folder : std::as_const(folders))
            QDir().mkpath(folder);
    }
    mostWorkFirst(jobs, sizes, request.jobs);

    const int total = static_cast<int>(jobs.size());
    int ended = 0;
    // On a terminal, one line kept current, with the failures above it; elsewhere (a pipe, a
    // file, a cluster job's log) a plain line for every file.
    std::unique_ptr<LiveLine> live;
    if (request.progress == BatchRequest::Progress::Always ||
        (request.progress == BatchRequest::Progress::Auto && !options.report &&
         LiveLine::terminalWanted())) {
        QStringList names;
        for (const BatchJob& job : jobs)
            names.append(job.source);
        live = std::make_unique<LiveLine>(
            [](const QByteArray& text) {
                std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
                std::fflush(stderr);
            },
            names, request.jobs, LiveLine::terminalColumns());
    }
    const std::vector<FileOutcome> outcomes = converter->run(
        jobs,
        [&](std::size_t index, const FileOutcome& outcome) {
            const BatchJob& job = jobs[index];
            report->addFile(job.source, job.output, outcome);
            if (outcome.notDone())
                return; // left by the stop: counted at the end
            if (live)
                live->ended(index, outcome.status);
            const QString number = QStringLiteral("[%1/%2] ").arg(++ended).arg(total);
            switch (outcome.status) {
            case FileOutcome::Status::Converted:
                if (!live)
                    say(number + printable(job.source) + QStringLiteral(" -> ") +
                        printable(job.output));
                for (const MigrationWarning& warning : outcome.warnings) {
                    const QString line = QStringLiteral("warning: ") + printable(job.source) +
                                         QStringLiteral(": ") + warning.text;
                    if (live)
                        live->print(line);
                    else
                        say(line);
                }
                break;
            case FileOutcome::Status::UpToDate:
                if (!live)
                    say(number + QStringLiteral("up to date: ") + printable(job.output));
                break;
            default: {
                const QString line = number + QStringLiteral("failed: ") + printable(job.source) +
                                     QStringLiteral(": ") + outcome.error;
                if (live)
                    live->print(line);
                else
                    say(line);
                break;
            }
            }
        },
        stop.get_token());
    live.reset(); // the line cleared before the summary
    const int signal = interrupts.signal();
    for (const FileOutcome& outcome : outcomes) {
        if (outcome.status == FileOutcome::Status::Converted) {
            ++tally.converted;
            if (!outcome.warnings.isEmpty())
                ++tally.withWarnings;
        } else if (outcome.status == FileOutcome::Status::UpToDate) {
            ++tally.upToDate;
        } else if (outcome.failed()) {
            ++tally.failed;
        } else {
            ++tally.notDone;
        }
    }
    tally.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    say(summaryLine(tally, signal));
    report->addSummary(tally);
    if (!report->writeError().isEmpty())
        say(QStringLiteral("tallowmere: ") + report->writeError());
    if (signal != 0)
        return 128 + signal;
    return tally.failed + skippedAsFaults == 0 && report->writeError().isEmpty() ? ExitConverted
                                                                                 : ExitSomeFailed;
}

} // namespace tallowmere

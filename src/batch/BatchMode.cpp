/*
 * Converts presentations from the command line, without a window. runBatch parses the arguments,
 * deals itself with printed text and with pages made from earlier reports, and otherwise gives the
 * sources to one BatchRun. There plan() settles sources, results and report, after which either
 * dryRun() tells what would happen or convert() drives the offices and summarise() picks the exit
 * status. The stages share the job list, the tally and the report, so their order is fixed. The
 * first signal sets one stop that all stages look at; a second one ends the process.
 */
#include "BatchMode.h"

#include "BatchReport.h"
#include "BatchRequest.h"
#include "BatchSources.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileConversion.h"
#include "FolderWalk.h"
#include "InterruptWatch.h"
#include "LiveLine.h"
#include "MigrationPage.h"
#include "OfficeLocator.h"
#include "OfficePool.h"
#include "ResultNames.h"
#include "RunDriver.h"
#include "SourceCheck.h"
#include "TerminalText.h"
#include "UnoOffice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <stop_token>

namespace tallowmere {

namespace {

// Flushed line by line, since the way out on a second signal, std::_Exit, need not flush anything.
void toStandardError(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Returns the status along with the message, so a caller can refuse and leave in one statement.
int usage(const std::function<void(const QString&)>& say, const QString& message)
{
    say(QStringLiteral("tallowmere: ") + message);
    say(QStringLiteral("Try 'tallowmere --help'."));
    return ExitUsage;
}

// Everything but SIGINT and SIGHUP is called SIGTERM, so a further watched signal would need its
// own line here.
QString signalName(int signal)
{
    return signal == SIGINT   ? QStringLiteral("SIGINT")
           : signal == SIGHUP ? QStringLiteral("SIGHUP")
                              : QStringLiteral("SIGTERM");
}

// After the converted part, 1 up to date, 0 failed and 4 skipped in 12.34 seconds read ", 1 up to
// date, 0 failed, 4 skipped, 12.3 seconds". The losses appear only in strict mode and the files
// not done only after a signal.
QString summaryLine(const BatchTally& tally, int signal, bool strict)
{
    QString line = tally.convertedText();
    if (strict)
        line += QStringLiteral(", %1 converted with losses").arg(tally.withLosses);
    line += QStringLiteral(", %1 up to date, %2 failed, %3 skipped")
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
    // Backslashes are doubled before the escaping, so a real backslash in a name cannot be
    // mistaken for the start of an escape. The other way round, the escapes' own backslashes would
    // be doubled.
    return terminalText(QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
}

// The command line as a shell would take it back: arguments with spaces or quotes quoted.
QString commandLineOf(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments) {
        // A word of these characters needs no quotes. Any other is put in single quotes, with each
        // quote inside closed, escaped and reopened: it's becomes 'it'\''s'. An empty argument
        // does not match either and is kept as ''.
        static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_./=,:@%+-]+$)"));
        words.append(
            plain.match(argument).hasMatch()
                ? argument
                : QLatin1Char('\'') +
                      QString(argument).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                      QLatin1Char('\''));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

bool wantsConsole(const QStringList& arguments)
{
    // The program name is left out. The minimum keeps the start within the list when there are no
    // arguments at all.
    return std::any_of(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()),
                       arguments.cend(), [](const QString& argument) {
                           // A lone "-" is not taken as an option, while "-h" and "--help" are.
                           return argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
                       });
}

namespace {

using Say = std::function<void(const QString&)>;

// One batch, read as it goes: plan (the sources, their results, the report), then the dry run
// or the conversion, then the summary.
class BatchRun
{
public:
    BatchRun(const BatchRequest& request, const BatchOptions& options, Say say);
    int run(const QStringList& items);

private:
    // The sources and their results; an exit status when the request cannot be carried out.
    std::optional<int> plan(const QStringList& items);
    void skip(const QString& path, const QString& why);
    int dryRun();
    void convert();
    int summarise();
    // The migration page of the run, when asked for; false when it could not be written.
    bool writePage();

    // Held by reference, so the request must outlive the batch; runBatch keeps it in a local
    // variable until run() has returned.
    const BatchRequest& m_request;
    Say m_say;
    bool m_toStandardError; // not to a caller's own reader (a test's)
    // Started in the constructor, so the seconds in the summary include the search for sources.
    QElapsedTimer m_clock;
    // One stop for everything: the folder walk, the names, the queue, every worker and office.
    std::stop_source m_stop;
    ConversionSettings m_settings;
    // Guards the pool pointer, which the signal callback may read while the constructor is still
    // setting it.
    std::mutex m_poolGuard;
    std::unique_ptr<OfficePool> m_pool;
    // Declared after the stop, the guard and the pool and so destroyed before them: its callback
    // uses all three.
    std::unique_ptr<InterruptWatch> m_interrupts;

    struct Skipped
    {
        QString path;
        QString why;
        QByteArray bytes; // the name's bytes, where it arrived with stand-ins for some
    };
    // Collected while the sources are gathered, when there is no report yet; plan() passes them on
    // once it is open.
    QList<Skipped> m_skipped;
    // The part of the skipped names that turns the exit status into a failure. Results that are
    // already OpenDocument are not in it.
    int m_skippedAsFaults = 0;
    BatchTally m_tally;
    // The position in this list is the index the run's handlers receive, so it must not be
    // reordered or changed during a run.
    std::vector<BatchJob> m_jobs;
    QHash<QString, qint64> m_sizes;
    std::unique_ptr<BatchReport> m_report;
    RunFacts m_facts;
};

BatchRun::BatchRun(const BatchRequest& request, const BatchOptions& options, Say say)
    : m_request(request),
      // Whatever a line holds of a deck's texts, it reaches the terminal as text.
      m_say([say = std::move(say)](const QString& line) { say(terminalText(line)); }),
      m_toStandardError(!options.report)
{
    m_clock.start();
    // A caller's own maker goes first. The limit comes in seconds and the office takes
    // milliseconds, so 60 becomes 60000.
    auto makeOffice = options.makeOffice ? options.makeOffice : [&request](int limit) {
        UnoOffice::Options settings;
        settings.callTimeoutMs = limit * 1000;
        settings.memoryCeilingMiB = request.officeMemoryMiB;
        return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>(std::move(settings)));
    };
    // Before any other thread starts.
    m_interrupts = std::make_unique<InterruptWatch>(
        [this, interrupted = options.interrupted](int signal, int count) {
            // The first signal only requests the stop and returns, so the run can wind down and
            // still write its summary.
            if (count == 1) {
                m_stop.request_stop();
                if (interrupted)
                    interrupted(signal);
                return;
            }
            // A second signal: out at once, the offices ended first.
            {
                // The offices are ended by hand because _Exit runs no destructors. The lock covers
                // a signal that arrives while the pool is being created.
                const std::lock_guard lock(m_poolGuard);
                if (m_pool)
                    m_pool->interruptAll();
            }
            toStandardError(QStringLiteral("tallowmere: ended at once by a second signal"));
            // The usual shell status for an end by signal: SIGINT, number 2, gives 130.
            std::_Exit(128 + signal);
        });
    m_facts = runFactsOfThisProgram(request.commandLine);
    m_settings.preview = request.preview;
    m_settings.checkLook = request.checkLook;
    m_settings.skipUpToDate = !request.force;
    m_settings.keepResultsOfOtherSources = true;
    // One time limit from the request serves both the calls to an office and the look.
    m_settings.lookSeconds = request.timeoutSeconds;
    // In strict mode, the warnings of the kinds asked for are losses.
    m_settings.lossKinds = request.strictKinds;
    // The watch is already running here, so the pool is set under the same lock that the callback
    // takes.
    const std::lock_guard lock(m_poolGuard);
    // An office starts when a file needs one: the results may all be up to date.
    m_pool = std::make_unique<OfficePool>(
        [makeOffice, limit = request.timeoutSeconds] { return makeOffice(limit); }, request.jobs,
        false);
}

int BatchRun::run(const QStringList& items)
{
    // A value from plan() is an exit status and ends the batch; no value means that it can go on.
    if (const std::optional<int> refused = plan(items))
        return *refused;
    if (m_request.dryRun)
        return dryRun();
    convert();
    return summarise();
}

void BatchRun::skip(const QString& path, const QString& why)
{
    // A name that belongs to another shard is left to that shard's run, so it is not counted
    // twice. A message without a path belongs to none and is told by every shard.
    if (!path.isEmpty() && !inShard(path, m_request.shard, m_request.shards))
        return;
    // Bytes are present only for a name that could not be taken over unchanged; then these are
    // shown escaped instead of the altered text.
    const QByteArray bytes = nameBytes(path);
    const QString shown = bytes.isEmpty() ? printable(path) : escapedBytes(bytes);
    // An OpenDocument presentation is a result, not a source: skipped, no fault.
    if (why != QLatin1String(AlreadyOpenDocument))
        ++m_skippedAsFaults;
    ++m_tally.skipped;
    m_say(QStringLiteral("skipped: ") +
          (path.isEmpty() ? QString() : shown + QStringLiteral(": ")) + why);
    m_skipped.append({path, why, bytes});
}

std::optional<int> BatchRun::plan(const QStringList& items)
{
    // All sources are gathered, whatever their shard, since the checks and the naming below look
    // at the whole set.
    const QList<BatchSource> found = gatherSources(
        items, m_request.extension,
        [this](const QString& path, const QString& why) { skip(path, why); }, m_stop.get_token());

    // A mirrored tree takes only sources below its root.
    if (!m_request.treeRoot.isEmpty()) {
        // The slash at the end makes the comparison stop at a folder name: with root "/data/a/",
        // the file "/data/ab/x.ppt" is not below it, though it starts with "/data/a".
        const QString root = m_request.treeRoot.endsWith(QLatin1Char('/'))
                                 ? m_request.treeRoot
                                 : m_request.treeRoot + QLatin1Char('/');
        for (const BatchSource& source : found)
            if (!source.path.startsWith(root))
                return usage(m_say, QStringLiteral("a source is not below the folder given to "
                                                   "--tree (%1): %2")
                                        .arg(m_request.treeRoot, printable(source.path)));
    }

    // The report is opened once the sources are known: it never writes over one of them.
    try {
        // Files are compared by device and inode, so a report path that reaches a source through a
        // link or another spelling is recognised too.
        QSet<QPair<quint64, quint64>> identities;
        for (const BatchSource& source : found)
            identities.insert({source.device, source.inode});
        m_report = std::make_unique<BatchReport>(
            m_request.reportFile,
            [&](dev_t device, ino_t inode) {
                return identities.contains({device, inode});
            },
            !m_request.pageFile.isEmpty());
        // Checked before the work starts, so a place that cannot take the page is refused now and
        // not after a long conversion.
        if (!m_request.pageFile.isEmpty())
            checkPagePlace(m_request.pageFile);
    } catch (const Failure& failure) {
        return usage(m_say, failure.description());
    }
    for (const Skipped& name : std::as_const(m_skipped))
        m_report->addSkipped(name.path, name.why, name.bytes);

    QStringList sources;
    for (const BatchSource& source : found) {
        sources.append(source.path);
        m_sizes.insert(source.path, source.size);
    }
    QStringList notes;
    OutputAssignment assignment;
    assignment.decides = [this](const QString& source) {
        return inShard(source, m_request.shard, m_request.shards);
    };
    assignment.treeRoot = m_request.treeRoot;
    assignment.stop = m_stop.get_token();
    assignment.lookSeconds = m_settings.lookSeconds;
    // The naming gets every source, so each shard works from the same set; only then are the jobs
    // of other shards dropped.
    for (BatchJob& job : assignOutputs(sources, m_request.outFolder, &notes, assignment))
        if (inShard(job.source, m_request.shard, m_request.shards))
            m_jobs.push_back(std::move(job));
    // The shards of a divided run would each repeat the same notes, so they are told only by an
    // undivided run or a dry run.
    if (m_request.shards == 1 || m_request.dryRun)
        for (const QString& note : notes)
            m_say(printable(note));
    return std::nullopt;
}

int BatchRun::dryRun()
{
    // What would happen, in path order; nothing is started or written but the plan.
    BatchPlanTally plan;
    // Skipped names were counted during plan(), so the plan's tally starts from them.
    plan.skipped = m_tally.skipped;
    for (const BatchJob& job : m_jobs) {
        if (m_stop.stop_requested())
            break;
        // The engine's own decision before it would ask an office.
        const FilePlan planned = planFile(job.source, job.output, m_settings, m_stop.get_token());
        // Asked again because the stop may have cut the planning short; such a plan is dropped and
        // not reported.
        if (m_stop.stop_requested())
            break;
        if (planned.decision == FilePlan::Decision::Fail) {
            m_say(QStringLiteral("would fail: ") + printable(job.source) + QStringLiteral(": ") +
                  planned.reason);
            m_report->addPlanned(job.source, job.output, planned);
            ++plan.failing;
            continue;
        }
        const bool upToDate = planned.decision == FilePlan::Decision::UpToDate;
        m_say(upToDate ? QStringLiteral("up to date: ") + printable(job.output)
                       : QStringLiteral("convert: ") + printable(job.source) +
                             QStringLiteral(" -> ") + printable(job.output));
        m_report->addPlanned(job.source, job.output, planned);
        // The condition selects which of the two counters is raised.
        ++(upToDate ? plan.upToDate : plan.toConvert);
    }
    // An interrupted dry run covers only part of the jobs, so it writes neither plan summary nor
    // page and returns the signal's status.
    if (const int signal = m_interrupts->signal(); signal != 0) {
        m_say(QStringLiteral("dry run interrupted by %1").arg(signalName(signal)));
        return 128 + signal;
    }
    m_say(QStringLiteral("dry run: %1 to convert, %2 up to date, %3 failed, %4 skipped")
              .arg(plan.toConvert)
              .arg(plan.upToDate)
              .arg(plan.failing)
              .arg(plan.skipped));
    m_report->addPlanSummary(plan);
    if (!m_report->writeError().isEmpty())
        m_say(QStringLiteral("tallowmere: ") + m_report->writeError());
    // Called on its own line, not inside the condition below, where an earlier false would keep
    // the page from being written.
    const bool paged = writePage();
    return m_report->writeError().isEmpty() && paged && m_skippedAsFaults + plan.failing == 0
               ? ExitConverted
               : ExitSomeFailed;
}

void BatchRun::convert()
{
    if (!m_request.treeRoot.isEmpty()) {
        // Many results can share a folder, so each is created once. mkpath also makes missing
        // parents and accepts a folder that is already there.
        QSet<QString> folders;
        for (const BatchJob& job : m_jobs)
            folders.insert(QFileInfo(job.output).path());
        for (const QString& folder : std::as_const(folders))
            QDir().mkpath(folder);
    }
    const int total = static_cast<int>(m_jobs.size());
    // The run, made once its handlers are: they read its progress.
    std::unique_ptr<RunDriver> run;
    // On a terminal, one line kept current, with the failures above it; elsewhere (a pipe, a
    // file, a cluster job's log) a plain line for every file.
    std::unique_ptr<LiveLine> live;
    if (m_request.progress == BatchRequest::Progress::Always ||
        (m_request.progress == BatchRequest::Progress::Auto && m_toStandardError &&
         LiveLine::terminalWanted())) {
        QStringList names;
        for (const BatchJob& job : m_jobs)
            names.append(job.source);
        // The live line writes straight to standard error and not through m_say, which would turn
        // its control characters into visible text.
        live = std::make_unique<LiveLine>(
            [](const QByteArray& text) {
                std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
                std::fflush(stderr);
            },
            names, LiveLine::terminalColumns(), RunProgress{{}, total, {}});
    }
    std::vector<RunDriver::Source> sources;
    sources.reserve(m_jobs.size());
    // Added in the order of m_jobs, so that the index handed to the handlers finds the right job.
    for (const BatchJob& job : m_jobs)
        sources.push_back({job.source, m_sizes.value(job.source)});
    RunDriver::Handlers handlers;
    handlers.output = [this](std::size_t index) { return m_jobs[index].output; };
    if (live)
        handlers.started = [&](std::size_t) { live->show(run->progress()); };
    // Called for each file that leaves the run. The report takes every record, those left by the
    // stop included, while only finished files get printed lines.
    handlers.ended = [&](std::size_t, const FileRecord& file) {
        const FileOutcome& outcome = file.outcome;
        m_report->add(file);
        const RunProgress progress = run->progress();
        if (live)
            live->show(progress);
        if (outcome.notDone())
            return; // left by the stop: counted in the summary
        const QString number = QStringLiteral("[%1/%2] ").arg(progress.tally.done()).arg(total);
        QStringList lines;
        switch (outcome.status) {
        case FileOutcome::Status::Converted:
            if (!live)
                lines.append(number + printable(file.source) + QStringLiteral(" -> ") +
                             printable(file.output));
            // Warnings are printed in both modes; a plain success is told only where no live line
            // shows the progress.
            for (const MigrationWarning& warning : outcome.warnings)
                lines.append(QStringLiteral("warning: ") + printable(file.source) +
                             QStringLiteral(": ") + warning.text);
            break;
        case FileOutcome::Status::UpToDate:
            if (!live)
                lines.append(number + QStringLiteral("up to date: ") + printable(file.output));
            break;
        // Any status other than converted or up to date is told as a failure with its error text.
        default:
            lines.append(number + QStringLiteral("failed: ") + printable(file.source) +
                         QStringLiteral(": ") + outcome.error);
            break;
        }
        for (const QString& text : std::as_const(lines)) {
            if (live)
                live->print(text);
            else
                m_say(text);
        }
    };
    run = std::make_unique<RunDriver>(*m_pool, std::move(sources), std::move(handlers), m_settings,
                                      RunDriver::Order::MostWorkFirst, m_stop.get_token());
    // The handlers refer to live, run and total by reference, so the run has to finish before this
    // method returns.
    run->runToEnd();
    // Only the RunTally part is assigned; what BatchTally adds of its own keeps its value.
    static_cast<RunTally&>(m_tally) = run->tally();
}

int BatchRun::summarise()
{
    const int signal = m_interrupts->signal();
    m_tally.seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    m_say(summaryLine(m_tally, signal, m_request.strictKinds.has_value()));
    // The summary goes in before the write error is asked for and before the page is made from the
    // record, so both take it into account.
    m_report->addSummary(m_tally, m_facts);
    if (!m_report->writeError().isEmpty())
        m_say(QStringLiteral("tallowmere: ") + m_report->writeError());
    const bool paged = writePage();
    // The worst news wins: a signal comes before failures, and failures before losses. One failed
    // file and two with losses give ExitSomeFailed.
    if (signal != 0)
        return 128 + signal;
    if (m_tally.failed + m_skippedAsFaults > 0 || !m_report->writeError().isEmpty() || !paged)
        return ExitSomeFailed;
    return m_tally.withLosses > 0 ? ExitLosses : ExitConverted;
}

bool BatchRun::writePage()
{
    // No page asked for counts as success, so false always means a page that could not be written.
    if (m_request.pageFile.isEmpty())
        return true;
    try {
        writeMigrationPage(m_report->record(), m_request.pageFile);
        return true;
    } catch (const Failure& failure) {
        m_say(QStringLiteral("tallowmere: ") + failure.description());
        return false;
    }
}

} // namespace

int runBatch(const QStringList& arguments, const BatchOptions& options)
{
    // A caller's reader receives the lines in place of standard error.
    const Say say = options.report ? options.report : toStandardError;
    const ParsedBatchCommandLine parsed = parseBatchCommandLine(arguments);
    // Text asked for, such as the help, is a result and goes to standard output, unlike messages.
    if (!parsed.printed.isEmpty()) {
        std::printf("%s", parsed.printed.toLocal8Bit().constData());
        return ExitConverted;
    }
    if (!parsed.request)
        return usage(say, parsed.usageError);
    BatchRequest request = *parsed.request;
    if (!request.fromReports.isEmpty()) {
        // The page of reports written before: nothing is converted.
        try {
            // Needs neither sources nor offices, so it ends here, before a BatchRun starts its
            // signal watch and pool.
            writeMigrationPageOfReports(
                request.fromReports, request.pageFile, [&](const QString& leftOut) {
                    say(terminalText(QStringLiteral("tallowmere: left out: ") + leftOut));
                });
            return ExitConverted;
        } catch (const Failure& failure) {
            say(QStringLiteral("tallowmere: ") + failure.description());
            return ExitSomeFailed;
        }
    }
    request.commandLine = commandLineOf(arguments);
    // A report or progress reader that goes away, or an office that dies while we write to its
    // pipe, must not end the batch: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList items = request.items;
    try {
        // Sources from a list are added after those named on the command line. A list that cannot
        // be read is refused as wrong usage, before anything is started.
        if (!request.filesFrom.isEmpty())
            items += readSourceList(request.filesFrom, request.nullSeparated);
    } catch (const Failure& failure) {
        return usage(say, failure.description());
    }
    BatchRun batch(request, options, say);
    return batch.run(items);
}

} // namespace tallowmere

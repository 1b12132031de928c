#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "LegacyReport.h"
#include "OfficeLocator.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "ReportLine.h"
#include "ResultNames.h"
#include "RunHost.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <numeric>

namespace tallowmere {

namespace {

// How the list marks a row by the run report's outcome of its file.
FileList::RowState rowState(RunReport::Outcome outcome)
{
    switch (outcome) {
    case RunReport::Outcome::Failed:
        return FileList::RowState::Failed;
    case RunReport::Outcome::ConvertedWithWarnings:
        return FileList::RowState::ConvertedWithWarnings;
    case RunReport::Outcome::Converted:
        return FileList::RowState::Converted;
    case RunReport::Outcome::UpToDate:
        return FileList::RowState::UpToDate;
    case RunReport::Outcome::NotConverted:
        break;
    }
    return FileList::RowState::NotConverted;
}

} // namespace

ConversionRun::ConversionRun(RunHost& host, UserDialogs& dialogs,
                             OfficePool::OfficeFactory makeOffice, OfficeTeardown* teardown)
    : m_ownTeardown(teardown ? nullptr : std::make_unique<OfficeTeardown>()), m_host(host),
      m_dialogs(dialogs), m_makeOffice(std::move(makeOffice)),
      m_teardown(teardown ? *teardown : *m_ownTeardown),
      m_timer([this](std::chrono::milliseconds after, std::function<void()> call) {
          QTimer::singleShot(after, this, std::move(call));
      })
{
    m_wakeTarget->run = this;
    // A result that records another source is that deck's conversion: never replaced, not even
    // by one that came under its name while the run went on.
    m_settings.keepResultsOfOtherSources = true;
    // A result that records its source as it is now is left as it is, unless asked otherwise.
    m_settings.skipUpToDate = true;
}

ConversionRun::~ConversionRun()
{
    {
        const std::lock_guard lock(m_wakeTarget->mutex);
        m_wakeTarget->run = nullptr; // the calls posted before go with this object
    }
    // The run's own stop, as it goes, ends the office calls of the files in progress; nothing
    // of the window is told.
    retirePool();
}

void ConversionRun::prepareOffices()
{
    if (m_pool && m_pool->workers() == m_wantedWorkers)
        return;
    retirePool();
    m_pool = std::make_unique<OfficePool>(m_makeOffice, m_wantedWorkers);
}

void ConversionRun::retirePool()
{
    if (!m_run && !m_pool)
        return;
    // The run refers to the pool: it goes first, once its files are back.
    m_teardown.add([run = std::move(m_run), pool = std::move(m_pool)]() mutable {
        run.reset();
        pool.reset();
    });
}

void ConversionRun::startConverting()
{
    if (m_isConverting) { // a second click stops the run
        stop();
        return;
    }
    std::vector<int> rows(static_cast<std::size_t>(std::max(0, m_host.rowCount())));
    std::iota(rows.begin(), rows.end(), 1);
    start(rows);
}

void ConversionRun::convertRows(const std::vector<int>& rows)
{
    if (!m_isConverting)
        start(rows);
}

void ConversionRun::start(const std::vector<int>& rows)
{
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    m_isConverting = true;
    ++m_idlePeriod; // the offices are wanted again
    const bool empty = rows.empty();
    if (empty ||
        !(folderExists(m_host.outputFolderText()) || m_host.resultsBesideSourceSelected())) {
        if (!empty)
            trap.at(start_converting_line::FolderMissing, [&] {
                // The window's own words, and the folder they mean below them.
                const QString folder = m_host.outputFolderText();
                showPlainMessage(
                    m_dialogs,
                    QStringLiteral("Folder does not exist. Please select another folder.\n\n") +
                        (folder.trimmed().isEmpty() ? QStringLiteral("(No folder is given.)")
                                                    : folder));
            });
        else
            trap.at(start_converting_line::NoFiles,
                    [&] { showPlainMessage(m_dialogs, QStringLiteral("No files added.")); });
        m_isConverting = false;
        return;
    }

    // The rows of the run are fixed now; rows added meanwhile wait for the next run.
    m_rowOf = rows;
    m_sources.clear();
    std::vector<RunDriver::Source> sources;
    for (const int row : rows) {
        m_sources.append(m_host.rowText(row));
        sources.push_back({m_sources.back()});
    }
    m_record = {};
    nameResults();
    m_reported = 0;
    m_report.begin(m_intoFolder ? m_host.outputFolderText() : QString());
    emit reportChanged();
    for (const int row : rows)
        m_host.setRowState(row, FileList::RowState::Waiting);
    m_stopping = m_silent = false;
    m_host.setRunning(true);
    m_host.setProgressValue(0);
    m_host.setBusyPointer(true);
    prepareOffices();

    RunDriver::Handlers handlers;
    handlers.output = [this](std::size_t index) {
        const QString& output = m_outputs[static_cast<int>(index)];
        if (!m_treeRoot.isEmpty()) // the mirrored folder, made as its first file goes out
            QDir().mkpath(QFileInfo(output).path());
        return output;
    };
    handlers.started = [this](std::size_t index) { fileStarted(static_cast<int>(index)); };
    handlers.ended = [this](std::size_t index, const FileRecord& file) {
        fileEnded(static_cast<int>(index), file);
    };
    // Outcomes arrive on the offices' threads; they are taken in on this object's thread (a
    // posted call goes with the object, and once it has begun to go nothing more is posted).
    handlers.wake = [target = m_wakeTarget] {
        const std::lock_guard lock(target->mutex);
        if (target->run != nullptr)
            QMetaObject::invokeMethod(target->run, &ConversionRun::takeOutcomes,
                                      Qt::QueuedConnection);
    };
    m_run =
        std::make_unique<RunDriver>(*m_pool, std::move(sources), std::move(handlers), m_settings);
    takeOutcomes();
}

void ConversionRun::nameResults()
{
    // The output rule cannot change under a run. With neither option selected the result goes
    // beside its source. Sources that would share a result each keep one, by the engine's rule
    // (batch mode's): the first (by path) takes the name, the others "name (2).odp" and on, so
    // that no result of this run replaces another's. A result an earlier run made of the same
    // source is replaced; one that records another source, or a file that is no result of ours,
    // is kept, and this source takes the next free name.
    // With the tree kept, each result goes to its source's place below the folder that every
    // row of the list shares (the same root from run to run while the list stays), as batch
    // mode's --tree puts it below the folder given.
    m_intoFolder = m_host.resultsIntoFolderSelected();
    OutputAssignment assignment;
    if (m_intoFolder && m_keepTree) {
        QStringList folders;
        for (int row = 1; row <= m_host.rowCount(); ++row)
            folders.append(QFileInfo(m_host.rowText(row)).absolutePath());
        assignment.treeRoot = commonFolder(folders);
    }
    m_treeRoot = assignment.treeRoot;
    m_outputs.clear();
    for (const BatchJob& job : assignOutputs(
             m_sources, m_intoFolder ? m_host.outputFolderText() : QString(), nullptr, assignment))
        m_outputs.append(job.output);
}

void ConversionRun::fileStarted(int index)
{
    m_host.setRowState(m_rowOf[static_cast<std::size_t>(index)], FileList::RowState::Converting);
    showProgress();
    m_host.setBusyPointer(true);
}

void ConversionRun::showProgress()
{
    // "Processing 12 of 30: names of every file in progress (0:42 elapsed, 4.5 files/min, 3:10
    // to go)", the rate and time to go estimated as batch mode's live line does.
    const RunProgress progress = m_run->progress();
    QStringList names;
    for (const std::size_t index : progress.inProgress)
        names.append(fileNameOf(m_sources[static_cast<qsizetype>(index)]));
    if (names.isEmpty())
        return;
    m_host.setProgressText(QStringLiteral("Processing %1 of %2: ")
                               .arg(std::min(progress.tally.ended() + 1, progress.total))
                               .arg(progress.total),
                           names.join(QStringLiteral(", ")),
                           QStringLiteral(" (") + progress.timesText() + QLatin1Char(')'));
}

void ConversionRun::fileEnded(int index, const FileRecord& file)
{
    const FileOutcome& outcome = file.outcome;
    if (!m_stopping)
        showProgress();
    // The row and the run report tell the same of it.
    RunReport::Entry entry = RunReport::entryOf(file, index);
    m_host.setRowState(m_rowOf[static_cast<std::size_t>(index)], rowState(entry.outcome),
                       entry.what, entry.result);
    m_report.add(std::move(entry), m_run->tally());
    // What a stop left is not reported.
    if (outcome.failed() || (!outcome.notDone() && !outcome.warnings.isEmpty()))
        emit reportChanged();
    // Files that really ended: a stop leaves the bar where the run was.
    const RunProgress progress = m_run->progress();
    m_host.setProgressValue(static_cast<double>(progress.tally.done()) /
                            static_cast<double>(progress.total) * 100.0);
    m_host.setBusyPointer(true);
}

void ConversionRun::takeOutcomes()
{
    if (!m_run || !m_isConverting)
        return;
    m_run->takeInAndHandOut();
    reportInOrder();
}

void ConversionRun::reportInOrder()
{
    // A report is a modal box: outcomes that arrive while it shows wait for it.
    if (m_reporting)
        return;
    m_reporting = true;
    // A report shown while the run goes on has the run's Stop beside its OK, and a choice to
    // show no further box in this run (remembered for later runs too).
    bool stopAsked = false;
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting),
                   [&](const QString& location, int line, const QString& description) {
                       MessageBoxRequest report{applicationErrorText(location, line, description),
                                                QStringLiteral("Application Error"),
                                                MessageButtons::Ok,
                                                MessageIcon::Exclamation,
                                                MessageAnswer::Ok,
                                                QString(),
                                                QString()};
                       if (!m_stopping && !m_run->done())
                           report.stopButton = QStringLiteral("Stop Converting");
                       report.quietChoice =
                           QStringLiteral("Don't show further failures in this run");
                       const MessageAnswer answer = m_dialogs.showMessage(report);
                       stopAsked = answer == MessageAnswer::Stop;
                       if (answer == MessageAnswer::OkQuiet) {
                           m_reportEachFailure = false;
                           emit reportEachFailureChosen(false);
                       }
                   });
    while (m_reported < m_sources.size() && m_run->file(static_cast<std::size_t>(m_reported))) {
        const FileOutcome outcome = m_run->file(static_cast<std::size_t>(m_reported))->outcome;
        ++m_reported;
        // Once stopped, what is left to report waits in the run report.
        if (m_silent || m_stopping || !m_reportEachFailure)
            continue;
        const QString file = fileLabel(m_reported - 1);
        if (outcome.failed())
            trap.at(conversionStepLine(outcome.failedStep, m_intoFolder),
                    [&] { throw Failure(file + QStringLiteral(": ") + outcome.error); });
        else if (!outcome.closeError.isEmpty())
            trap.at(conversionStepLine(ConversionStep::Close, m_intoFolder),
                    [&] { throw Failure(file + QStringLiteral(": ") + outcome.closeError); });
        if (stopAsked)
            break;
    }
    m_reporting = false;
    if (stopAsked) {
        stop(); // the stop's message once every file is back
        return;
    }
    finishIfDone();
}

QString ConversionRun::fileLabel(int index) const
{
    // The file's name, and its folder where another row of the run has the same name.
    const QString& source = m_sources[index];
    const QString name = fileNameOf(source);
    const auto sameName =
        std::count_if(m_sources.cbegin(), m_sources.cend(),
                      [&](const QString& row) { return fileNameOf(row) == name; });
    if (sameName < 2)
        return name;
    QString folder = folderOf(source);
    if (folder.size() > 1 && folder.endsWith(separator()))
        folder.chop(1);
    return name + QStringLiteral(" (in ") + folder + QLatin1Char(')');
}

QList<ShownSlide> ConversionRun::slidesShown(const QString& source) const
{
    if (m_isConverting && m_run) {
        const qsizetype index = m_sources.indexOf(source);
        const FileRecord* file = index < 0 ? nullptr : m_run->file(static_cast<std::size_t>(index));
        return file ? file->outcome.slidesShown : QList<ShownSlide>();
    }
    const FileRecord* file = m_record.fileOf(source);
    return file ? file->outcome.slidesShown : QList<ShownSlide>();
}

RunRecord ConversionRun::record() const
{
    return m_isConverting && m_run ? m_run->record() : m_record;
}

QList<QJsonObject> ConversionRun::reportLines() const
{
    return reportLinesOf(record());
}

QString ConversionRun::keepTrail()
{
    if (!m_keepTrail)
        return {};
    try {
        const RunTrail::Files files =
            m_trail.keep(m_report.folderToSaveIn(), m_finished, m_report.text(), m_record);
        m_report.setTrail({files.text, files.page});
        return QStringLiteral("\n\nThe run's report is saved in %1 as \"%2\" and \"%3\".")
            .arg(QDir::toNativeSeparators(folderOf(files.text)), fileNameOf(files.text),
                 fileNameOf(files.page));
    } catch (const Failure& failure) {
        return QStringLiteral("\n\nThe run's report could not be saved: ") + failure.description();
    }
}

void ConversionRun::restore(RunReport report, QList<QJsonObject> lines)
{
    if (m_isConverting)
        return;
    m_report = std::move(report);
    m_record = runRecordOf(lines);
}

void ConversionRun::stop()
{
    if (!m_isConverting || m_stopping)
        return;
    m_stopping = true;
    m_host.setProgressText(QStringLiteral("Stopped"));
    // Files not handed out yet end at once; those handed out end as their offices stop.
    m_run->stop();
    reportInOrder(); // the stop's message once every file is back
}

void ConversionRun::abandon()
{
    if (!m_isConverting)
        return;
    m_silent = true;
    stop();
}

void ConversionRun::finishIfDone()
{
    if (!m_isConverting || !m_run->done() || m_reported < m_sources.size() || m_reporting)
        return;
    m_reporting = true; // no further report while the last message shows
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    // Rows added while the run went on were not part of it.
    for (int row = 1; row <= m_host.rowCount(); ++row)
        if (m_host.rowState(row) == FileList::RowState::Waiting)
            m_host.setRowState(row, FileList::RowState::None);
    m_host.setBusyPointer(false);
    // The bar keeps where the run came to (all of it, unless stopped), and beside it what the
    // run achieved, until the list changes.
    const RunTally& tally = m_run->tally();
    QString outcome = tally.convertedText(true) + QStringLiteral(", %1 failed").arg(tally.failed);
    if (m_stopping)
        outcome += QStringLiteral(", %1 not converted").arg(tally.notDone);
    m_host.setProgressText(outcome);
    m_host.setRunning(false);
    const QString message = m_stopping ? QStringLiteral("Stopped: %1 of %2 converted.")
                                             .arg(tally.converted)
                                             .arg(m_sources.size())
                                       : QStringLiteral("Done. ") + outcome + QLatin1Char('.');
    m_seconds = m_run->progress().elapsedSeconds();
    m_finished = QDateTime::currentDateTime();
    // The run's record stays with the window until the next run, with its summary.
    m_record = m_run->record();
    m_record.summaries.append({tally, m_seconds,
                               runFactsOfThisProgram(QStringLiteral("Tallowmere's window")),
                               m_finished});
    const QString trail = keepTrail();
    emit ending(outcome, m_stopping, m_seconds);
    if (!m_silent)
        trap.at(start_converting_line::Done, [&] { showPlainMessage(m_dialogs, message + trail); });
    m_isConverting = false;
    m_reporting = false;
    m_timer(IdleOfficesLimit, [this, period = ++m_idlePeriod] {
        if (period == m_idlePeriod && !m_isConverting)
            retirePool();
    });
    emit finished();
}

} // namespace tallowmere

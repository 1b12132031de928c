#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "LegacyReport.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "RunHost.h"
#include "UserDialogs.h"

#include <QPointer>
#include <chrono>

namespace tallowmere {

namespace {

int lineOf(ConversionStep step)
{
    switch (step) {
    case ConversionStep::ServiceManager:
        return conversion_line::ServiceManager;
    case ConversionStep::Desktop:
        return conversion_line::Desktop;
    case ConversionStep::Load:
        return conversion_line::Load;
    case ConversionStep::Store:
        return conversion_line::Store;
    case ConversionStep::Close:
        return conversion_line::Close;
    }
    return 0;
}

FileList::RowState rowState(const FileOutcome& outcome)
{
    if (outcome.status != FileOutcome::Status::Converted)
        return FileList::RowState::Failed;
    return outcome.warnings.isEmpty() ? FileList::RowState::Converted
                                      : FileList::RowState::ConvertedWithWarnings;
}

// What the row's result does not keep, a line for each.
QString warningLines(const FileOutcome& outcome)
{
    QStringList lines;
    for (const MigrationWarning& warning : outcome.warnings)
        lines.append(warning.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ConversionRun::ConversionRun(RunHost& host, UserDialogs& dialogs,
                             OfficePool::OfficeFactory makeOffice)
    : m_host(host), m_dialogs(dialogs), m_makeOffice(std::move(makeOffice))
{}

ConversionRun::~ConversionRun()
{
    m_pool.reset(); // ends the offices and joins the workers before the rest goes
    m_retiring.clear();
}

void ConversionRun::prepareOffices()
{
    if (m_pool && m_pool->workers() == m_wantedWorkers)
        return;
    std::erase_if(m_retiring, [](const std::future<void>& ended) {
        return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (m_pool)
        m_retiring.push_back(
            std::async(std::launch::async, [old = std::move(m_pool)]() mutable { old.reset(); }));
    // Outcomes come back on the workers' threads; they are handled on this object's thread.
    m_pool = std::make_unique<OfficePool>(
        m_makeOffice, m_wantedWorkers,
        [self = QPointer(this)](int ticket, const FileOutcome& outcome) {
            QMetaObject::invokeMethod(
                self,
                [self, ticket, outcome] {
                    if (self)
                        self->fileEnded(ticket, outcome);
                },
                Qt::QueuedConnection);
        });
}

void ConversionRun::startConverting()
{
    if (m_isConverting) { // 100: a second click stops the run
        stop();
        return;
    }
    start();
}

void ConversionRun::start()
{
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    trap.at(102, [&] { m_isConverting = true; });

    const bool empty = trap.test(104, [&] { return m_host.rowCount() == 0; });
    const bool folderOk = !empty && trap.test(106, [&] {
        return FolderExists(m_host.outputFolderText()) || m_host.resultsBesideSourceSelected();
    });
    if (empty || !folderOk) {
        if (!empty)
            trap.at(156, [&] {
                showPlainMessage(
                    m_dialogs,
                    QStringLiteral("Folder does not exist. Please select another folder."));
            });
        else
            trap.at(158, [&] { showPlainMessage(m_dialogs, QStringLiteral("No files added.")); });
        trap.at(160, [&] { m_isConverting = false; });
        return;
    }

    // 108: the rows of the run are fixed now; rows added meanwhile wait for the next run.
    int n = 0;
    trap.at(108, [&] { n = m_host.rowCount(); });
    m_sources.clear();
    for (int i = 1; i <= n; ++i)
        m_sources.append(m_host.rowText(i));
    m_ended.assign(static_cast<std::size_t>(n), std::nullopt);
    m_outputs.assign(static_cast<std::size_t>(n), QString());
    m_outputsInProgress.clear();
    m_stop = std::stop_source();
    m_handedOut = m_endedCount = m_reported = m_converted = m_withWarnings = m_failed =
        m_filesEnded = 0;
    m_inProgress.clear();
    m_named = -1;
    for (int i = 1; i <= n; ++i)
        m_host.setRowState(i, FileList::RowState::Waiting);
    m_stopping = m_silent = false;
    m_host.setRunning(true);
    trap.at(118, [&] { m_host.setBusyPointer(true); });
    prepareOffices();
    handOut();
}

void ConversionRun::handOut()
{
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    while (!m_stopping && m_handedOut < m_sources.size() && m_pool->idle() > 0) {
        // Rows that give the same result are converted one after the other, in list order, so
        // that the later row's result stands.
        const QString& next = m_sources[m_handedOut];
        if (m_outputsInProgress.contains(m_host.resultsIntoFolderSelected()
                                             ? outputPath(next, true, m_host.outputFolderText())
                                             : outputPath(next, false, QString())))
            break;
        const int index = m_handedOut++;
        const QString& source = m_sources[index];
        // The bar names a file being converted: this one, unless it names one still going.
        m_inProgress.insert(index);
        m_host.setRowState(index + 1, FileList::RowState::Converting);
        if (!m_inProgress.contains(m_named))
            m_named = index;
        trap.at(114, [&] {
            m_host.setProgressText(QStringLiteral("Processing: ") +
                                   GetFileName(m_sources[m_named]));
        });
        // The output rule is read as each file is handed out. With neither option selected the
        // result goes beside its source.
        QString output;
        if (trap.test(120, [&] { return m_host.resultsIntoFolderSelected(); }))
            trap.at(122, [&] { output = outputPath(source, true, m_host.outputFolderText()); });
        else
            trap.at(126, [&] { output = outputPath(source, false, QString()); });
        trap.at(128, [&] { m_host.setBusyPointer(true); });
        m_outputs[static_cast<std::size_t>(index)] = output;
        m_outputsInProgress.insert(output);
        m_pool->submit(index, {source, output}, m_settings, m_stop.get_token());
    }
}

void ConversionRun::fileEnded(int index, const FileOutcome& outcome)
{
    if (!m_isConverting || index < 0 || index >= static_cast<int>(m_ended.size()))
        return;
    ++m_endedCount;
    const bool leftByStop = outcome.notDone() || (m_stopping && outcome.failed());
    if (!leftByStop)
        ++m_filesEnded;
    m_outputsInProgress.remove(m_outputs[static_cast<std::size_t>(index)]);
    m_inProgress.erase(index);
    if (index == m_named) {
        // Another file still in progress takes the bar's name (the next handed out otherwise).
        m_named = m_inProgress.empty() ? -1 : *m_inProgress.begin();
        if (m_named >= 0 && !m_stopping)
            m_host.setProgressText(QStringLiteral("Processing: ") +
                                   GetFileName(m_sources[m_named]));
    }
    m_host.setRowState(index + 1, leftByStop ? FileList::RowState::NotConverted : rowState(outcome),
                       outcome.failed() ? outcome.error : warningLines(outcome));
    if (leftByStop) {
        // Ended by the stop: not a failure of the file, and nothing of it is left.
        m_ended[static_cast<std::size_t>(index)] = FileOutcome{};
    } else {
        m_ended[static_cast<std::size_t>(index)] = outcome;
        if (outcome.status == FileOutcome::Status::Converted) {
            ++m_converted;
            if (!outcome.warnings.isEmpty())
                ++m_withWarnings;
        } else if (outcome.failed()) {
            ++m_failed;
        }
    }
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    trap.at(112, [&] {
        // Files that really ended: a stop leaves the bar where the run was.
        m_host.setProgressValue(static_cast<double>(m_filesEnded) /
                                static_cast<double>(m_sources.size()) * 100.0);
    });
    trap.at(144, [&] { m_host.setBusyPointer(true); });
    handOut();
    reportInOrder();
}

void ConversionRun::reportInOrder()
{
    // A report is a modal box: outcomes that arrive while it shows wait for it.
    if (m_reporting)
        return;
    m_reporting = true;
    // A report shown while the run goes on has the run's Stop beside its OK (Esc takes it too).
    bool stopAsked = false;
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting),
                   [&](const QString& location, int line, const QString& description) {
                       MessageBoxRequest report{applicationErrorText(location, line, description),
                                                QStringLiteral("Application Error"),
                                                MessageButtons::Ok,
                                                MessageIcon::Exclamation,
                                                MessageAnswer::Ok,
                                                QString()};
                       if (!m_stopping && m_endedCount < m_sources.size())
                           report.stopButton = QStringLiteral("Stop Converting");
                       stopAsked = m_dialogs.showMessage(report) == MessageAnswer::Stop;
                   });
    while (m_reported < static_cast<int>(m_ended.size()) &&
           m_ended[static_cast<std::size_t>(m_reported)].has_value()) {
        const FileOutcome outcome = *m_ended[static_cast<std::size_t>(m_reported)];
        ++m_reported;
        if (m_silent || !m_reportEachFailure)
            continue;
        const QString file = fileLabel(m_reported - 1);
        if (outcome.failed())
            trap.at(lineOf(outcome.failedStep),
                    [&] { throw Failure(file + QStringLiteral(": ") + outcome.error); });
        else if (!outcome.closeError.isEmpty())
            trap.at(lineOf(ConversionStep::Close),
                    [&] { throw Failure(file + QStringLiteral(": ") + outcome.closeError); });
        if (stopAsked)
            break;
    }
    m_reporting = false;
    if (stopAsked) {
        stop(); // reports what else failed already, then the stop's message
        return;
    }
    finishIfDone();
}

QString ConversionRun::fileLabel(int index) const
{
    // The file's name, and its folder where another row of the run has the same name.
    const QString& source = m_sources[index];
    const QString name = GetFileName(source);
    const auto sameName =
        std::count_if(m_sources.cbegin(), m_sources.cend(),
                      [&](const QString& row) { return GetFileName(row) == name; });
    if (sameName < 2)
        return name;
    QString folder = GetFolderPath(source);
    if (folder.size() > 1 && folder.endsWith(separator()))
        folder.chop(1);
    return name + QStringLiteral(" (in ") + folder + QLatin1Char(')');
}

void ConversionRun::stop()
{
    if (!m_isConverting || m_stopping)
        return;
    m_stopping = true;
    // Files not handed out yet count as ended, and nothing of them is reported.
    for (int i = m_handedOut; i < m_sources.size(); ++i) {
        m_ended[static_cast<std::size_t>(i)] = FileOutcome{};
        m_host.setRowState(i + 1, FileList::RowState::NotConverted);
    }
    m_endedCount += static_cast<int>(m_sources.size()) - m_handedOut;
    m_handedOut = static_cast<int>(m_sources.size());
    m_stop.request_stop(); // the files handed out end at once, also those still waiting
    reportInOrder();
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
    if (!m_isConverting || m_endedCount < m_sources.size() || m_reported < m_sources.size() ||
        m_reporting)
        return;
    m_reporting = true; // no further report while the last message shows
    ErrorTrap trap(reportLocation(ReportedHandler::StartConverting), m_dialogs);
    trap.at(148, [&] { m_host.setBusyPointer(false); });
    trap.at(150, [&] { m_host.setProgressValue(0); });
    trap.at(152, [&] { m_host.setProgressText(QStringLiteral("Progress Bar")); });
    // Beside it, what the run achieved, until the list changes.
    QString outcome = QStringLiteral("%1 converted").arg(m_converted);
    if (m_withWarnings > 0)
        outcome += QStringLiteral(" (%1 with warnings)").arg(m_withWarnings);
    outcome += QStringLiteral(", %1 failed").arg(m_failed);
    if (m_stopping)
        outcome +=
            QStringLiteral(", %1 not converted").arg(m_sources.size() - m_converted - m_failed);
    m_host.setProgressText(outcome);
    m_host.setRunning(false);
    const QString message =
        m_stopping
            ? QStringLiteral("Stopped: %1 of %2 converted.").arg(m_converted).arg(m_sources.size())
            : QStringLiteral("Done.");
    if (!m_silent)
        trap.at(154, [&] { showPlainMessage(m_dialogs, message); });
    trap.at(160, [&] { m_isConverting = false; });
    m_reporting = false;
    emit finished();
}

} // namespace tallowmere

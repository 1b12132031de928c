#include "MainWindow.h"

#include "ApplicationTitle.h"
#include "AssistiveTools.h"
#include "DesktopNotifier.h"
#include "DesktopOpener.h"
#include "DialogIntake.h"
#include "EngineDefaults.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FileListView.h"
#include "FolderIntake.h"
#include "LegacyReport.h"
#include "MigrationPage.h"
#include "PathHelpers.h"
#include "ProgressBar.h"
#include "SampleFiles.h"
#include "SettingsStore.h"
#include "UserDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

namespace tallowmere {

MainWindow::MainWindow(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_sitting(m_services.stateFolder),
      m_pointer(*this),
      m_run(*this, m_services.dialogs, m_services.makeOffice, m_services.officeTeardown),
      m_scan(m_services.folders)
{
    installAssistiveToolInterfaces();
    setObjectName(QStringLiteral("Form1"));
    m_run.setKeepTrail(true);
    buildControls();
}

MainWindow::~MainWindow()
{
    m_officeCheckStop.request_stop();
    if (m_officeCheck.joinable())
        m_officeCheck.join();
}

QString MainWindow::programFile(const QString& name) const
{
    return m_services.programFolder + QLatin1Char('/') + name;
}

// ---- output location --------------------------------------------------------------------

void MainWindow::selectOption(QRadioButton& option, bool selected)
{
    // The two options are one group: selecting one deselects the other, and deselecting the
    // selected one is refused, so exactly one stays selected.
    if (selected && !option.isChecked()) {
        option.setChecked(true);
        saveOutputOption();
    }
}

void MainWindow::saveOutputOption()
{
    m_services.settings.save(settings_key::ResultsIntoFolder,
                             textFromTruth(m_resultsIntoFolder->isChecked()));
    m_services.settings.save(settings_key::ResultsBesideSource,
                             textFromTruth(m_resultsBesideSource->isChecked()));
    m_outputFolderFrame->setEnabled(m_resultsIntoFolder->isChecked());
}

void MainWindow::outputOptionChosen()
{
    runUntrapped(ReportedHandler::OutputOptionChosen, [this] { saveOutputOption(); });
    m_outputFolderFrame->setEnabled(m_resultsIntoFolder->isChecked());
}

void MainWindow::saveOutputFolder()
{
    m_services.settings.save(settings_key::OutputFolder, m_outputFolderEdit->text());
}

void MainWindow::saveChoice(const SettingKey& key, bool checked)
{
    runUntrapped(ReportedHandler::OutputOptionChosen,
                 [&] { m_services.settings.save(key, textFromTruth(checked)); });
}

void MainWindow::setOutputFolderText(const QString& text)
{
    if (m_outputFolderEdit->text() == text)
        return;
    {
        const QSignalBlocker quiet(m_outputFolderEdit);
        m_outputFolderEdit->setText(text);
    }
    saveOutputFolder();
}

void MainWindow::chooseOutputFolder()
{
    ErrorTrap trap(reportLocation(ReportedHandler::ChooseOutputFolder), m_services.dialogs);
    QString folder;
    trap.at(choose_folder_line::Browse, [&] {
        // The picker opens at the output folder as it stands, else where the last pick ended.
        const QString current = outputFolderText();
        folder = m_services.dialogs.chooseFolder(
            QString::fromLatin1(FolderPrompt),
            !current.isEmpty() && folderExists(current)
                ? current
                : m_services.settings.get(settings_key::LastOutputFolderChosen));
    });
    if (folder.isEmpty())
        return;
    trap.at(choose_folder_line::Remember,
            [&] { m_services.settings.save(settings_key::LastOutputFolderChosen, folder); });
    trap.at(choose_folder_line::Show, [&] {
        setOutputFolderText(folder.endsWith(separator()) ? folder : folder + separator());
    });
}

bool MainWindow::settingTruth(const SettingKey& key)
{
    try {
        return truthFromText(m_services.settings.get(key));
    } catch (const std::exception&) {
        return truthFromText(QString::fromLatin1(key.fallback)); // unreadable: the default
    }
}

void MainWindow::readRunSettings()
{
    // "Preview" = False leaves the preview image out of the results (faster, smaller);
    // "CheckLook" = False leaves out the comparison of the slides' looks;
    // "ReportEachFailure" = False marks failures in the list without a report box each.
    m_run.setPreview(settingTruth(settings_key::Preview));
    m_run.setCheckLook(settingTruth(settings_key::CheckLook));
    m_run.setReportEachFailure(settingTruth(settings_key::ReportEachFailure));
    m_run.setConvertUpToDate(m_convertUpToDate->isChecked());
    m_run.setKeepTree(m_keepTree->isChecked());
    m_run.setWorkers(officesPerRun());
    if (!m_run.isConverting())
        makeDefaultOutputFolder();
}

void MainWindow::makeDefaultOutputFolder()
{
    // The desktop folder proposed at the first start may not exist (many desktops have none):
    // it is made when a run is to put results there.
    if (!m_resultsIntoFolder->isChecked() || folderExists(outputFolderText()))
        return;
    try {
        if (outputFolderText() == desktopFolder())
            QDir().mkpath(outputFolderText());
    } catch (const std::exception&) {
        // No desktop folder known: the run says the folder does not exist.
    }
}

void MainWindow::startConverting()
{
    readRunSettings();
    m_run.startConverting();
}

void MainWindow::convertFailedAgain()
{
    convertRowsIn({FileList::RowState::Failed});
}

void MainWindow::convertRest(bool withFailed)
{
    if (withFailed)
        convertRowsIn({FileList::RowState::NotConverted, FileList::RowState::Failed});
    else
        convertRowsIn({FileList::RowState::NotConverted});
}

void MainWindow::convertRowsIn(std::initializer_list<FileList::RowState> states)
{
    if (m_run.isConverting())
        return;
    std::vector<int> rows;
    for (int row = 1; row <= m_list.count(); ++row)
        if (std::find(states.begin(), states.end(), m_list.rowState(row)) != states.end())
            rows.push_back(row);
    if (rows.empty())
        return;
    readRunSettings();
    m_run.convertRows(rows);
}

void MainWindow::removeConvertedRows()
{
    if (listLocked())
        return;
    for (int row = m_list.count(); row >= 1; --row)
        if (FileList::isConverted(m_list.rowState(row)))
            m_list.removeAt(row);
}

void MainWindow::openOutputFolder()
{
    // The chosen folder; with results beside their sources, the folders of the rows converted
    // (of every row when none was), or the folder they share when there are many.
    QStringList folders;
    if (m_resultsIntoFolder->isChecked()) {
        folders.append(outputFolderText());
    } else {
        for (const bool convertedOnly : {true, false}) {
            for (int row = 1; row <= m_list.count(); ++row) {
                if (convertedOnly && !FileList::isConverted(m_list.rowState(row)))
                    continue;
                const QString folder = QFileInfo(m_list.rowText(row)).absolutePath();
                if (!folders.contains(folder))
                    folders.append(folder);
            }
            if (!folders.isEmpty())
                break;
        }
        constexpr qsizetype MostWindows = 5;
        if (folders.size() > MostWindows)
            folders = {commonFolder(folders)};
    }
    for (const QString& folder : std::as_const(folders))
        if (folderExists(folder))
            m_services.opener.open(QUrl::fromLocalFile(folder));
}

void MainWindow::saveWebPage()
{
    if (m_run.isConverting())
        return;
    const QString path = m_services.dialogs.getSaveFileName(
        QStringLiteral("Save as Web Page"),
        QDir(m_run.report().folderToSaveIn()).filePath(QStringLiteral("Migration report.html")),
        QStringLiteral("Web pages (*.html)"));
    if (path.isEmpty())
        return;
    // A place that is not ours is refused at once; the page (which reads each deck's picture)
    // is written off the window's thread, and a failure told when it comes.
    try {
        checkPagePlace(path);
        m_run.trail().writePage(path, m_run.record());
    } catch (const Failure& failure) {
        showPlainMessage(m_services.dialogs, QStringLiteral("The web page could not be saved: ") +
                                                 failure.description());
    }
}

void MainWindow::showWhatWasLost(const QString& source)
{
    delete m_whatWasLost;
    m_whatWasLost = new SlidePairsView(source, m_run.slidesShown(source), m_reportView);
    m_whatWasLost->setAttribute(Qt::WA_DeleteOnClose);
    m_whatWasLost->setWindowFlag(Qt::Window);
    m_whatWasLost->show();
}

void MainWindow::showRunReport()
{
    m_reportView->setReportEachFailure(settingTruth(settings_key::ReportEachFailure));
    m_reportView->refresh(m_run.isConverting());
    m_reportView->show();
    m_reportView->raise();
    m_reportView->activateWindow();
}

void MainWindow::tellRunEnded(const QString& outcome, bool stopped, double seconds)
{
    // The end of a long run is not missed behind other windows.
    if (isActiveWindow() || seconds * 1000 < static_cast<double>(m_longRun.count()))
        return;
    m_services.notifier.notify(stopped ? QStringLiteral("Conversion stopped")
                                       : QStringLiteral("Conversion done"),
                               outcome);
}

void MainWindow::reportEachFailureChosen(bool each)
{
    m_run.setReportEachFailure(each);
    ErrorTrap(reportLocation(ReportedHandler::StartConverting), m_services.dialogs)
        .at(UnnumberedLine, [&] {
            m_services.settings.save(settings_key::ReportEachFailure, textFromTruth(each));
        });
}

void MainWindow::prepareOffices()
{
    m_run.setWorkers(officesPerRun());
    m_run.prepareOffices();
}

int MainWindow::officesPerRun()
{
    // The engine's default, unless "Jobs" says otherwise (1 to four per core).
    int jobs = engine_defaults::offices();
    try {
        bool ok = false;
        const int stored = m_services.settings.get(settings_key::Jobs).toInt(&ok);
        if (ok && stored >= 1)
            jobs = std::min(stored, engine_defaults::mostOffices());
    } catch (const std::exception&) {
        // An unreadable setting keeps the default.
    }
    return jobs;
}

// ---- the list ---------------------------------------------------------------------------

void MainWindow::addFiles()
{
    ErrorTrap trap(reportLocation(ReportedHandler::AddFiles), m_services.dialogs);
    QStringList chosen;
    trap.at(add_files_line::Dialog, [&] {
        chosen = m_services.dialogs.getOpenFileNames(QString::fromLatin1(OpenDialogTitle),
                                                     QString::fromLatin1(OpenDialogFilter));
    });
    if (chosen.isEmpty())
        return;
    QStringList rows;
    trap.at(add_files_line::Rows, [&] { rows = rowsFromOpenDialog(chosen); });
    const int line = rows.size() == 1 ? add_files_line::OneRow : add_files_line::EachRow;
    for (const QString& row : rows)
        trap.at(line, [&] { m_list.addRow(row); });
}

void MainWindow::addAllFilesInFolder()
{
    ErrorTrap trap(reportLocation(ReportedHandler::AddAllFilesInFolder), m_services.dialogs);
    SettingsStore& settings = m_services.settings;
    QString extension;
    trap.at(add_all_line::Extension, [&] {
        extension =
            m_services.dialogs.getText(QString::fromLatin1(ExtensionPrompt), applicationTitle(),
                                       settings.get(settings_key::Extension));
        if (!extension.isEmpty())
            settings.save(settings_key::Extension, extension);
    });
    if (extension.isEmpty())
        return;
    QString folder;
    trap.at(add_all_line::Browse, [&] {
        folder = m_services.dialogs.chooseFolder(QString::fromLatin1(FolderPrompt),
                                                 settings.get(settings_key::LastFolderAdded));
    });
    if (folder.isEmpty())
        return;
    trap.at(add_all_line::Remember, [&] { settings.save(settings_key::LastFolderAdded, folder); });
    m_pointer.set(WindowPointer::Hourglass);
    // The search runs on the scan's thread; the hourglass shows until it ends.
    const QString pattern = QStringLiteral("*.") + extension;
    m_scan.start(
        [folder, pattern](WalkContext& context, const RowSink& add, const auto& failed) {
            QStringList folders{folder + separator()};
            try {
                collectSubfolders(folders, true, context);
            } catch (const std::exception& failure) {
                failed(add_all_line::Subfolders, failure);
            }
            // A file that fails its test is reported on its own; the search goes on.
            const auto fileFailed = [&](const std::exception& failure) {
                failed(add_all_line::Files, failure);
            };
            try {
                addFilesOfFolders(folders, pattern, add, context, fileFailed);
            } catch (const std::exception& failure) {
                fileFailed(failure);
            }
        },
        scanCalls(ReportedHandler::AddAllFilesInFolder,
                  [this] { m_pointer.set(WindowPointer::Default); }));
}

void MainWindow::addDroppedItems(const QStringList& paths)
{
    m_scan.start(
        [paths](WalkContext& context, const RowSink& add, const auto& failed) {
            addDroppedPaths(paths, add, context, [&](const std::exception& failure) {
                failed(UnnumberedLine, failure);
            });
        },
        scanCalls(ReportedHandler::AddDroppedItems, [] {}));
}

FolderScan::Calls MainWindow::scanCalls(ReportedHandler handler, std::function<void()> finished)
{
    FolderScan::Calls calls;
    calls.rows = [this](const QStringList& rows) { m_list.addRows(rows); };
    calls.stepFailed = [this](WalkStep step, const QString& reason) {
        reportApplicationError(m_services.dialogs, reportLocation(ReportedHandler::FolderWalk),
                               walkStepLine(step), reason);
    };
    calls.failed = [this, handler](int line, const QString& reason) {
        reportApplicationError(m_services.dialogs, reportLocation(handler), line, reason);
    };
    calls.finished = std::move(finished);
    return calls;
}

void MainWindow::clearList()
{
    if (listLocked())
        return;
    // Rows that show where their file stands after a run are asked about first: the list is
    // where those outcomes are seen.
    int withOutcome = 0;
    for (int row = 1; row <= m_list.count(); ++row)
        withOutcome += m_list.rowState(row) != FileList::RowState::None &&
                       m_list.rowState(row) != FileList::RowState::Waiting;
    if (withOutcome > 0 &&
        showPlainMessage(m_services.dialogs,
                         QStringLiteral("Clear the list? The outcomes of %1 of its files are shown "
                                        "only in it and in the run report.")
                             .arg(withOutcome),
                         MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes)
        return;
    m_list.clear();
}
void MainWindow::addRecordedSampleFiles()
{
    const QString stored = m_services.settings.get(settings_key::SampleList, textFromTruth(false));
    m_list.addRows(recordedSamplesToAdd(DecodeText(stored, QString::fromLatin1(SampleListKey)),
                                        m_list.rows()));
    if (showPlainMessage(m_services.dialogs, QString::fromLatin1(OpenSamplesQuestion),
                         MessageButtons::YesNo, MessageAnswer::Yes) == MessageAnswer::Yes)
        m_services.opener.open(QUrl::fromLocalFile(m_services.programFolder + separator() +
                                                   QString::fromLatin1(SamplesFolderName) +
                                                   separator()));
}

void MainWindow::loadSampleFiles()
{
    ErrorTrap trap(reportLocation(ReportedHandler::LoadSampleFiles), m_services.dialogs);
    trap.at(WholeHandlerLine, [&] { addRecordedSampleFiles(); });
}

// ---- window events ----------------------------------------------------------------------

void MainWindow::runUntrapped(ReportedHandler handler, const std::function<void()>& body)
{
    ErrorTrap(reportLocation(handler), m_services.dialogs).at(UnnumberedLine, body);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window ends the program at once: a scan stops at its next step, and a run's
    // offices are ended with the window.
    m_scan.stop();
    m_run.abandon();
    saveSittingNow(); // rows the run left are taken as not converted at the next start
    try {
        m_services.settings.save(settings_key::WindowGeometry,
                                 QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
        // Not remembered: the next start opens at the default size.
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::keepSitting()
{
    if (m_sittingSaveDue)
        return;
    m_sittingSaveDue = true;
    QTimer::singleShot(0, this, [this] { saveSittingNow(); });
}

void MainWindow::saveSittingNow()
{
    m_sittingSaveDue = false;
    try {
        m_sitting.saveList(m_list, m_run.report());
    } catch (const Failure& failure) {
        if (m_sittingFailureTold)
            return;
        m_sittingFailureTold = true; // once a sitting: the list itself is not touched
        showPlainMessage(m_services.dialogs,
                         QStringLiteral("The list cannot be kept for the next start: ") +
                             failure.description());
    }
}

void MainWindow::restoreSitting()
{
    SittingStore::Sitting sitting = m_sitting.load();
    QStringList files;
    for (const SittingStore::Row& row : std::as_const(sitting.rows))
        files.append(row.file);
    m_list.addRows(files);
    const int first = m_list.count() - static_cast<int>(files.size()) + 1;
    for (int i = 0; i < sitting.rows.size(); ++i)
        if (sitting.rows[i].state != FileList::RowState::None)
            m_list.setRowState(first + i, sitting.rows[i].state, sitting.rows[i].cause,
                               sitting.rows[i].result);
    m_reportButton->setEnabled(!sitting.report.isEmpty());
    m_run.restore(std::move(sitting.report), std::move(sitting.lines));
}

bool MainWindow::listLocked() const
{
    // Rows are not removed while a scan shows the hourglass, nor while a run converts them.
    return m_pointer.busy() || m_run.isConverting();
}

// ---- what the conversion run reads and shows ---------------------------------------------

bool MainWindow::resultsIntoFolderSelected()
{
    return m_resultsIntoFolder->isChecked();
}

bool MainWindow::resultsBesideSourceSelected()
{
    return m_resultsBesideSource->isChecked();
}

QString MainWindow::outputFolderText()
{
    return m_outputFolderEdit->text();
}

void MainWindow::setProgressValue(double percent)
{
    m_progressBar->setValue(qRound(percent));
}

void MainWindow::setProgressText(const QString& text, const QString& names, const QString& times)
{
    m_progressBar->setCaption(text, names, times);
}

void MainWindow::setBusyPointer(bool busy)
{
    m_pointer.set(busy ? WindowPointer::Hourglass : WindowPointer::Default);
}

void MainWindow::setRowState(int index, FileList::RowState state, const QString& cause,
                             const QString& result)
{
    m_list.setRowState(index, state, cause, result);
}

void MainWindow::setRunning(bool running)
{
    // Alt+S starts and stops alike (the mnemonics are not drawn as text).
    m_startButton->setText(running ? QStringLiteral("&Stop Converting")
                                   : QStringLiteral("&Start Converting"));
    // What a run refuses is greyed while it goes on (adding stays open: it waits for the next
    // run); the output rule cannot change under a run.
    m_clearButton->setEnabled(!running);
    if (running) // its lines are kept once it has ended
        m_sitting.dropLines();
    m_saveOptionFrame->setEnabled(!running);
}

} // namespace tallowmere

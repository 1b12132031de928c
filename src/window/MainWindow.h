#pragma once

#include "ConversionRun.h"
#include "FileList.h"
#include "FolderScan.h"
#include "LegacyReport.h"
#include "OfficeCheck.h"
#include "RunHost.h"
#include "RunReportView.h"
#include "Services.h"
#include "SettingKeys.h"
#include "SittingStore.h"
#include "SlidePairsView.h"
#include "WindowPointer.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tallowmere {

class FileListView;
class ProgressBar;
class RowMenu;

// The main window. Its handlers read as numbered steps through the error trap; the work
// itself is done by the list, the run and the helpers they call.
class MainWindow : public QWidget, private RunHost
{
    Q_OBJECT
public:
    static constexpr const char* HomePage = "https://www.tallowmere.org/";

    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up steps, all but the office's check.
    void startUp();
    // The start-up check of the office, on a thread of its own once the window shows; then
    // (on that thread) whatever the caller wants done with the office that answered. Its message,
    // if any, comes when it ends; a missing office closes the window (the program ends).
    void checkOfficeInBackground(std::function<void()> afterwards = {});
    bool officeChecked() const { return m_officeChecked; }
    // The check found no office: the program must end.
    bool endRequested() const { return m_endRequested; }

    void addFiles();
    void startConverting();
    // What the run report offers: the failed rows once more, the converted rows out of the
    // list, the output folder in the desktop's file manager.
    void convertFailedAgain();
    // The rows a stop left (not converted), and the failed ones when asked, converted now.
    void convertRest(bool withFailed = false);
    void removeConvertedRows();
    void openOutputFolder();
    // The migration page of the last run, where the user chooses.
    void saveWebPage();
    void showRunReport();
    // "What was lost" of a source of the run: its warned slides as read and as stored, in a
    // window of their own beside the run report (one at a time).
    void showWhatWasLost(const QString& source);
    RunReportView& runReportView() { return *m_reportView; }
    void chooseOutputFolder();
    void addAllFilesInFolder();
    void clearList();
    void loadSampleFiles();
    // Starts the run's offices ahead of the first run.
    void prepareOffices();
    // Files and folders the program was opened with, taken as a drop of them.
    void addOpenedPaths(const QStringList& paths) { addDroppedItems(paths); }
    // Whether a folder search is still going (its rows are still coming).
    bool scanning() const { return m_scan.busy(); }

    FileList& fileList() { return m_list; }
    FileListView& listView() { return *m_listView; }
    RowMenu& rowMenu() { return *m_rowMenu; }
    WindowPointer& pointer() { return m_pointer; }
    ConversionRun& conversionRun() { return m_run; }

    // A run that ends while the window is not in front is told through the desktop's
    // notifications when it took at least this long.
    static constexpr std::chrono::seconds LongRun{60};
    void setLongRun(std::chrono::milliseconds least) { m_longRun = least; }

    // The desktop folder with a trailing separator; fails when it cannot be resolved.
    static QString desktopFolder();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where each control stands at the default size; a larger window is laid out from it.
    QHash<QWidget*, QRect> m_placed;

    void buildControls();
    // Converts the rows that show one of these states, unless a run goes on.
    void convertRowsIn(std::initializer_list<FileList::RowState> states);
    // What the buttons, the list, the run and its report do when used.
    void connectControls();
    void describeForAssistiveTools();
    void applySkinColours();
    void visitHomePageAtRandom();
    void recordSampleFiles();
    void addRecordedSampleFiles();
    void saveOutputOption();
    void saveOutputFolder();
    // A check box of the save options, kept in the settings as it is clicked.
    void saveChoice(const SettingKey& key, bool checked);
    void setOutputFolderText(const QString& text);
    void selectOption(QRadioButton& option, bool selected);
    void outputOptionChosen();
    // A handler without numbered lines: a failure is still reported, under its name.
    void addDroppedItems(const QStringList& paths);
    // What a folder search tells, reported as the handler's.
    FolderScan::Calls scanCalls(ReportedHandler handler, std::function<void()> finished);
    void runUntrapped(ReportedHandler handler, const std::function<void()>& body);
    bool listLocked() const;
    int officesPerRun();
    bool settingTruth(const SettingKey& key);
    void readRunSettings();
    void makeDefaultOutputFolder();
    void reportEachFailureChosen(bool each);
    void tellRunEnded(const QString& outcome, bool stopped, double seconds);
    QString programFile(const QString& name) const;

    // RunHost
    int rowCount() override { return m_list.count(); }
    QString rowText(int index) override { return m_list.rowText(index); }
    bool resultsIntoFolderSelected() override;
    bool resultsBesideSourceSelected() override;
    QString outputFolderText() override;
    void setProgressValue(double percent) override;
    void setProgressText(const QString& text, const QString& names, const QString& times) override;
    void setBusyPointer(bool busy) override;
    void setRunning(bool running) override;
    void setRowState(int index, FileList::RowState state, const QString& cause,
                     const QString& result) override;
    FileList::RowState rowState(int index) override { return m_list.rowState(index); }

    // Keeps the list and the last report for the next sitting, once the events in hand are done.
    void keepSitting();
    void saveSittingNow();
    void restoreSitting();

    Services m_services;
    SittingStore m_sitting;
    bool m_sittingSaveDue = false;
    bool m_sittingFailureTold = false;
    FileList m_list;
    WindowPointer m_pointer;
    ConversionRun m_run;
    std::chrono::milliseconds m_longRun = LongRun;
    bool m_endRequested = false;
    bool m_officeChecked = false;
    // The start-up check of the office, stopped when the window goes.
    std::stop_source m_officeCheckStop;
    std::thread m_officeCheck;
    std::mutex m_officeFoundMutex;
    std::optional<OfficeCheckResult> m_officeFound; // what the check found, for the window
    FolderScan m_scan;

    FileListView* m_listView = nullptr;
    RowMenu* m_rowMenu = nullptr;
    ProgressBar* m_progressBar = nullptr;
    QPushButton* m_addFilesButton = nullptr;
    QPushButton* m_reportButton = nullptr;
    RunReportView* m_reportView = nullptr;
    QPointer<SlidePairsView> m_whatWasLost; // "What was lost", while it is open
    QPushButton* m_startButton = nullptr;
    QPushButton* m_chooseFolderButton = nullptr;
    QPushButton* m_addFolderButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_samplesButton = nullptr;
    QGroupBox* m_saveOptionFrame = nullptr;
    QGroupBox* m_outputFolderFrame = nullptr;
    QRadioButton* m_resultsIntoFolder = nullptr;
    QRadioButton* m_resultsBesideSource = nullptr;
    QLineEdit* m_outputFolderEdit = nullptr;
    QCheckBox* m_keepTree = nullptr;
    QCheckBox* m_convertUpToDate = nullptr;
};

} // namespace tallowmere

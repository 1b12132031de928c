#pragma once

#include "FileConversion.h"
#include "OfficePool.h"
#include "OfficeTeardown.h"
#include "RunDriver.h"
#include "RunReport.h"
#include "RunTrail.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tallowmere {

class RunHost;
class UserDialogs;

// "Start Converting": every row of the list becomes an .odp file, beside its source or in the
// chosen folder. The files are converted by a pool of offices on worker threads, so the window
// never waits for an office; files are handed out one at a time, each with the output rule as
// it stands then (a file listed twice is converted once). Failures are reported one at a time
// in list order while the offices go on, each box offering the run's Stop and a choice to show
// no further boxes; every failure and every file converted with warnings also goes into the run
// report. Pressing the button again (or stop()) stops the run: no further file starts, the calls
// in progress are ended, leaving no partial result, and no further failure box shows.
class ConversionRun : public QObject
{
    Q_OBJECT
public:
    // The offices are ended through the teardown, which must outlive this; without one, through
    // one of its own, waited for as this goes.
    ConversionRun(RunHost& host, UserDialogs& dialogs, OfficePool::OfficeFactory makeOffice,
                  OfficeTeardown* teardown = nullptr);
    // Stops the run and hands it and the offices to the teardown: nothing here waits for them.
    ~ConversionRun() override;

    // Starts a run over every row, or stops the one in progress.
    void startConverting();
    // Starts a run over the given rows (1-based) only.
    void convertRows(const std::vector<int>& rows);
    void stop();
    // Stops as stop() does, without any further message: the window is closing.
    void abandon();
    bool isConverting() const { return m_isConverting; }

    // Whether results carry their preview image.
    void setPreview(bool preview) { m_settings.preview = preview; }
    // Whether each slide is compared as read and as stored.
    void setCheckLook(bool check) { m_settings.checkLook = check; }
    // Whether a deck whose result records it as it is now is converted again (otherwise it is
    // left as it is: "Up to date").
    void setConvertUpToDate(bool again) { m_settings.skipUpToDate = !again; }
    // Whether results into the chosen folder keep the folders of their sources, below the
    // folder every row of the list shares.
    void setKeepTree(bool keep) { m_keepTree = keep; }
    // Whether each run's report is kept beside its results without asking (see RunTrail).
    void setKeepTrail(bool keep) { m_keepTrail = keep; }
    RunTrail& trail() { return m_trail; }
    // Whether each failure raises a report box (otherwise it is marked in the list only).
    void setReportEachFailure(bool each) { m_reportEachFailure = each; }
    // How many offices convert at once; takes effect from the next run.
    void setWorkers(int workers) { m_wantedWorkers = std::max(1, workers); }
    // Starts the offices now (they are otherwise started by the first run).
    void prepareOffices();
    // Whether offices are kept for the next run (until they have been idle too long).
    bool hasOffices() const { return m_pool != nullptr; }

    // Offices left idle this long after a run are ended (each holds hundreds of megabytes);
    // the next run starts them again.
    static constexpr std::chrono::seconds IdleOfficesLimit{60};
    // Calls the function once the time has passed, on this object's thread (a test's clock).
    using Timer = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    void setTimer(Timer timer) { m_timer = std::move(timer); }

    // What the files of the last run came to (of this one, as it goes).
    const RunReport& report() const { return m_report; }
    // The report and its lines of a run of an earlier sitting, until the next run.
    void restore(RunReport report, QList<QJsonObject> lines);
    // The run's record: a record for each file that ended, and the summary once the run has
    // ended (of the last run, of this one as it goes, or of an earlier sitting's). The
    // migration page is drawn from it.
    RunRecord record() const;
    // The record as the JSON report's lines, as the window keeps them between sittings.
    QList<QJsonObject> reportLines() const;
    // The slides of the source that its warnings name, as read and as stored (of the last run,
    // or of an earlier sitting's); none when it has none or is not in the run.
    QList<ShownSlide> slidesShown(const QString& source) const;

signals:
    // The run is ending, with what it came to ("3 converted, 1 failed"), whether a stop ended
    // it and how long it took; its closing message comes next.
    void ending(const QString& outcome, bool stopped, double seconds);
    // The run has ended (after "Done." or the stop message was answered).
    void finished();
    // A file of the run has ended with a failure or warnings.
    void reportChanged();
    // The user chose, in a failure's box, whether further failures show a box each.
    void reportEachFailureChosen(bool each);

private:
    void start(const std::vector<int>& rows);
    // Ends the pool's offices, and the run that used them, through the teardown.
    void retirePool();
    void showProgress();
    // Where each source's result goes, by the output rule as it stands at the start.
    void nameResults();
    void fileStarted(int index);
    void fileEnded(int index, const FileRecord& file);
    void takeOutcomes();
    void reportInOrder();
    void finishIfDone();
    // Keeps the report of the run that ended (see RunTrail); what the closing message adds.
    QString keepTrail();
    // How a row's reports name its file.
    QString fileLabel(int index) const;

    // Where the offices' threads post their wake: to this object while it lives, to nothing
    // once it has begun to go (the run it drove may still have files coming back).
    struct WakeTarget
    {
        std::mutex mutex;
        ConversionRun* run = nullptr;
    };

    std::unique_ptr<OfficeTeardown> m_ownTeardown; // first: the last to go
    RunHost& m_host;
    UserDialogs& m_dialogs;
    OfficePool::OfficeFactory m_makeOffice;
    OfficeTeardown& m_teardown;
    std::shared_ptr<WakeTarget> m_wakeTarget = std::make_shared<WakeTarget>();
    std::unique_ptr<OfficePool> m_pool;
    int m_wantedWorkers = 1;
    Timer m_timer;
    int m_idlePeriod = 0; // counts the runs' ends: a timer of an earlier one does nothing
    ConversionSettings m_settings;

    bool m_isConverting = false;
    bool m_stopping = false;
    bool m_reporting = false;
    bool m_silent = false;
    bool m_reportEachFailure = true;
    QStringList m_sources;            // the files the run converts
    std::vector<int> m_rowOf;         // their rows in the list (1-based)
    std::unique_ptr<RunDriver> m_run; // hands them out, keeps the record of what they became
    QStringList m_outputs;            // by file: where its result goes
    bool m_intoFolder = false;        // the run's output rule
    bool m_keepTree = false;
    QString m_treeRoot;   // the run's: the folders below it are kept (empty: not kept)
    int m_reported = 0;   // files whose failures have been reported, in order
    double m_seconds = 0; // how long the last run took, once it has ended
    QDateTime m_finished; // when it ended (the saved report's and page's "When")
    RunReport m_report;
    // The record of the last run once it has ended (of an earlier sitting's, when restored).
    RunRecord m_record;
    bool m_keepTrail = false;
    RunTrail m_trail;
};

} // namespace tallowmere

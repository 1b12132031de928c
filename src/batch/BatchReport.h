#pragma once

#include "FileConversion.h"
#include "RunRecord.h"

#include <QFile>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace tallowmere {

// Tallies of a batch, as the summary line and the report's last object give them.
struct BatchTally : RunTally
{
    // Names given or found that were no sources (a pipe, a link to nothing, a folder that
    // cannot be entered, an OpenDocument presentation, …), each with its reason.
    int skipped = 0;
    double seconds = 0;
};

// What a dry run found.
struct BatchPlanTally
{
    int toConvert = 0;
    int upToDate = 0;
    // Sources that the run's own checks refuse before any office (missing, unreadable, not a
    // presentation by their content, …).
    int failing = 0;
    int skipped = 0;
};

// The machine-readable report of a batch: the JSON line of every source (see fileReportLine),
// written and flushed as the source ends (a killed run keeps what it finished), and a summary
// object last:
//   {"summary":true,"converted":…,"with-warnings":…,"with-losses":…,"up-to-date":…,"failed":…,
//    "not-done":…,"skipped":…,"seconds":…,"command":…,"program":…,"office":…,"finished":…}
// The record can also be kept, for the migration page drawn from it when the run ends.
class BatchReport
{
public:
    // Tells whether the file (dev, inode) is one of the batch's sources.
    using IsSource = std::function<bool(dev_t device, ino_t inode)>;

    // No path: nothing is written; "-": standard output. An existing regular file is written
    // over only when it is empty or a report of ours; never when it is a source. Throws Failure
    // (a usage error) otherwise, or when the file cannot be opened.
    BatchReport(const QString& path, const IsSource& isSource, bool keepRecord = false);

    // A rival's move between the look at an existing file and its emptying, for tests that
    // show a swap there changes nothing; the program sets none.
    static void setRivalForTests(std::function<void()> rival);

    void add(const FileRecord& file);
    // A name given or found that is no source (left out by the folder walk, say), and why.
    // With the name's bytes (see nameBytes) where it arrived with stand-ins for some of them.
    void addSkipped(const QString& source, const QString& reason, const QByteArray& nameBytes = {});
    void addSummary(const BatchTally& tally, const RunFacts& facts = {});
    // A dry run's plan of the source, and its totals.
    void addPlanned(const QString& source, const QString& output, const FilePlan& plan);
    void addPlanSummary(const BatchPlanTally& plan);

    // Why the report could not be written (a full disk, an I/O error, a closed pipe), empty
    // while every line was written.
    const QString& writeError() const { return m_writeError; }
    // The run's record so far, when kept.
    const RunRecord& record() const { return m_record; }

private:
    void write(const class QJsonObject& object);
    QFile m_file;
    QString m_path;
    QString m_writeError;
    bool m_keepRecord;
    RunRecord m_record;
};

} // namespace tallowmere

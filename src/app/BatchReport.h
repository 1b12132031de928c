#pragma once

#include <QFile>
#include <QString>

namespace tallowmere {

struct FileOutcome;

// Tallies of a batch, as the summary line and the report's last object give them.
struct BatchTally
{
    int converted = 0;
    int upToDate = 0;
    int failed = 0;
    int notDone = 0; // left when the batch was interrupted
    double seconds = 0;
};

// The machine-readable report of a batch: one JSON object a line for every source, written and
// flushed as the source ends (a killed run keeps what it finished), and a summary object last:
//   {"source":…,"output":…,"status":"converted"|"up-to-date"|"failed","error":…,"seconds":…,"slides":…}
//   {"summary":true,"converted":…,"up-to-date":…,"failed":…,"not-done":…,"seconds":…}
class BatchReport
{
public:
    // No file: nothing is written. Throws Failure when the file cannot be created.
    explicit BatchReport(const QString& path);

    void addFile(const QString& source, const QString& output, const FileOutcome& outcome);
    // A source that never reached the office (left out by the folder walk).
    void addSkipped(const QString& source, const QString& reason);
    void addSummary(const BatchTally& tally);

private:
    void write(const class QJsonObject& object);
    QFile m_file;
};

} // namespace tallowmere

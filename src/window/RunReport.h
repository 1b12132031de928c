#pragma once

#include "RunRecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tallowmere {

// What a run came to, file by file: every file of the run with its outcome, the cause of a
// failure or what a result does not keep, and where its result went. Filled as files end; read
// in the order a person acts on it: failures first, then files converted with warnings, then
// the clean ones and those a stop left, each group in the order of the list. Shown by the run
// report view (the failures, the warnings and what a stop left) and copied or saved as plain
// text (every file).
class RunReport
{
public:
    enum class Outcome { Failed, ConvertedWithWarnings, Converted, UpToDate, NotConverted };
    struct Entry
    {
        QString file; // the source's path
        Outcome outcome = Outcome::Converted;
        QString what;     // the cause, or the warnings one a line
        QString result;   // where a converted file's result went
        int position = 0; // in the run's list
    };

    // How the report tells what became of a file of the run (the position-th): its outcome,
    // the cause of a failure or what its result does not keep, and its result where it stands.
    static Entry entryOf(const FileRecord& file, int position);

    // A run begins: its output folder as the person chose it (empty: beside each source).
    void begin(const QString& outputFolder, QDateTime started = QDateTime::currentDateTime());
    void clear() { m_entries.clear(); }
    // A file has ended; the run's tally as it stands with it.
    void add(Entry entry, const RunTally& tally);
    // In reading order (see above).
    const QList<Entry>& entries() const { return m_entries; }
    // The failures, the files converted with warnings and those a stop left, in reading order
    // (not those converted cleanly or up to date).
    QList<Entry> toActOn() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    // How the run's files ended so far, as the run counted them.
    const RunTally& tally() const { return m_tally; }
    const QString& outputFolder() const { return m_outputFolder; }
    // Where a copy of the report is saved first: the output folder, where the results are;
    // beside the sources, the documents folder (or home).
    QString folderToSaveIn() const;
    // Where the run's report was kept without asking (its text and its page), once it was.
    void setTrail(const QStringList& files) { m_trail = files; }
    const QStringList& trail() const { return m_trail; }
    // "Failed", "Converted with warnings", "Converted", "Up to date", "Not converted".
    static QString outcomeText(Outcome outcome);

    // The totals, the date, the output folder; then a block a file, every file of the run:
    // "Failed: FILE" (and so on), the result where there is one, then each line of what
    // happened, indented.
    QString text() const;

    // The report as the window keeps it between sittings, and back (what cannot be read is left
    // out).
    QJsonObject toJson() const;
    static RunReport fromJson(const QJsonObject& object);

private:
    QList<Entry> m_entries;
    RunTally m_tally;
    QString m_outputFolder;
    QDateTime m_started;
    QStringList m_trail;
};

} // namespace tallowmere

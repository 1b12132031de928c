#pragma once

#include "FileList.h"
#include "RunReport.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tallowmere {

// What the window shows of a migration, kept between sittings in the user's state folder (not
// in the settings): the list with each row's outcome, the last run's report, and its report
// lines (what the migration page is drawn from). The list and the report are written again
// whenever they change, whole and in one step (a crash loses at most what changed since); the
// lines once the run has ended.
class SittingStore
{
public:
    // The folder the files go in; empty: nothing is kept.
    explicit SittingStore(QString folder) : m_folder(std::move(folder)) {}

    // Where the program keeps its state: $XDG_STATE_HOME/Tallowmere (~/.local/state/Tallowmere).
    static QString defaultFolder();

    struct Row
    {
        QString file;
        FileList::RowState state = FileList::RowState::None;
        QString cause;
        QString result;
    };
    struct Sitting
    {
        QList<Row> rows;
        RunReport report;
        QList<QJsonObject> lines;
    };

    // Each throws Failure when the file cannot be written.
    void saveList(const FileList& list, const RunReport& report) const;
    void saveLines(const QList<QJsonObject>& lines) const;
    // The lines of a run that has not ended are none.
    void dropLines() const;

    // What was kept; nothing where nothing (or nothing readable) was. Rows a run left waiting or
    // converting (the program ended under it) come back not converted, in the report too.
    Sitting load() const;

private:
    QString m_folder;
};

} // namespace tallowmere

#pragma once

#include "FileList.h"

#include <QString>

namespace tallowmere {

// What the conversion run reads from and shows in the window. The options and folder text are
// read afresh as each file is handed out, since the user may change them meanwhile.
class RunHost
{
public:
    virtual ~RunHost() = default;

    virtual int rowCount() = 0;
    virtual QString rowText(int index) = 0;         // 1-based
    virtual bool resultsIntoFolderSelected() = 0;   // results into the chosen folder
    virtual bool resultsBesideSourceSelected() = 0; // results beside each source
    virtual QString outputFolderText() = 0;

    virtual void setProgressValue(double percent) = 0;
    // The bar's caption: its start (the counts), the names of the files in progress (shortened
    // to fit the bar) and its end (the times).
    virtual void setProgressText(const QString& text, const QString& names = {},
                                 const QString& times = {}) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // A run has started or ended: the start button becomes a stop button and back.
    virtual void setRunning(bool running) = 0;
    // Where a row of the run stands (1-based), with the cause of a failure or the warnings, and
    // where its result went.
    virtual void setRowState(int index, FileList::RowState state, const QString& cause = {},
                             const QString& result = {}) = 0;
    virtual FileList::RowState rowState(int index) = 0;
};

} // namespace tallowmere

#pragma once

#include "FolderWalk.h"

#include <QString>
#include <functional>

// The report vocabulary that users and support have always known, kept in this one place: the
// locations the error reports name, the statement numbers ("at line N") of the conversion's
// steps, and the error numbers that some callers test. New code speaks of handlers, steps and
// causes; only the window's handlers (and the walk's report of a failed step) translate them
// here.
namespace tallowmere {

// The lines at which the window reports a failed step of a file's conversion.
namespace conversion_line {
inline constexpr int ServiceManager = 130;
inline constexpr int Desktop = 132;
inline constexpr int Load = 134;
inline constexpr int Store = 138;
inline constexpr int Close = 140;
} // namespace conversion_line

// The lines of "Add All Files in Folder" at which its search reports.
namespace add_all_line {
inline constexpr int Subfolders = 116;  // finding the folders below the one chosen
inline constexpr int Files = 118;       // a file of those folders
inline constexpr int PointerBack = 136; // the pointer back to normal once the search ended
} // namespace add_all_line

// The line at which the folder walk's report names a failed step.
int walkStepLine(WalkStep step);

// The parts of the program whose failures the error report names.
enum class ReportedHandler {
    StartUp,
    AddFiles,
    StartConverting,
    ChooseOutputFolder,
    AddAllFilesInFolder,
    ClearList,
    LoadSampleFiles,
    AddDroppedItems,
    OutputOptionChosen,
    OutputFolderEdited,
    FolderWalk,
};

// The location text of a handler in its error reports ("in …Form1.PushButton1_Click "). The
// reports keep the names they have always had, since users quote them to support; this table
// is the only place that knows them.
QString reportLocation(ReportedHandler handler);

class UserDialogs;
// Reports a failed step of the handler as an "Application Error" at the step's line.
std::function<void(int line, const QString& description)>
applicationErrorReporter(UserDialogs& dialogs, ReportedHandler handler);

} // namespace tallowmere

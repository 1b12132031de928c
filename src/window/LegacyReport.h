#pragma once

#include "FileConversion.h"
#include "FolderWalk.h"

#include <QString>
#include <functional>

// The report vocabulary that users and support have always known, kept in this one place: the
// locations the error reports name, the statement numbers ("at line N") of the conversion's
// steps, and the error numbers that some callers test. New code speaks of handlers, steps and
// causes; only the window's handlers (and the walk's report of a failed step) translate them
// here.
namespace tallowmere {

// The lines ("at line N") at which each handler reports its statements that can fail.
namespace start_up_line {
inline constexpr int SkinColours = 100;
inline constexpr int HandPointer = 104;
inline constexpr int HomePage = 106;
inline constexpr int SampleList = 108;
inline constexpr int SampleListAgain = 128;
inline constexpr int OutputFolder = 136;
inline constexpr int ResultsIntoFolder = 138;
inline constexpr int ResultsBesideSource = 140;
inline constexpr int OfficeCheck = 148;
} // namespace start_up_line

namespace add_files_line {
inline constexpr int Dialog = 112;
inline constexpr int Rows = 116;
inline constexpr int OneRow = 122;  // adding the one file chosen
inline constexpr int EachRow = 140; // adding each of several
} // namespace add_files_line

namespace choose_folder_line {
inline constexpr int Browse = 100;
inline constexpr int Remember = 104;
inline constexpr int Show = 106;
} // namespace choose_folder_line

namespace add_all_line {
inline constexpr int Extension = 100;
inline constexpr int Browse = 104;
inline constexpr int Subfolders = 116; // finding the folders below the one chosen
inline constexpr int Files = 118;      // a file of those folders
inline constexpr int Remember = 334;
} // namespace add_all_line

// The handlers that report their one statement at line 100 (loading the sample files).
inline constexpr int WholeHandlerLine = 100;
// Handlers without numbered lines (dropped items, the output option) report at line 0.
inline constexpr int UnnumberedLine = 0;

namespace start_converting_line {
inline constexpr int IntoFolder = 122; // the result's name in the chosen folder
inline constexpr int BesideSource = 126;
inline constexpr int Done = 154;
inline constexpr int FolderMissing = 156;
inline constexpr int NoFiles = 158;
} // namespace start_converting_line

// The line at which the window reports a failed step of a file's conversion; naming its
// result fails at the line of the output rule that was chosen.
int conversionStepLine(ConversionStep step, bool resultsIntoFolder);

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

#pragma once

#include <QString>

namespace tallowmere {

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

} // namespace tallowmere

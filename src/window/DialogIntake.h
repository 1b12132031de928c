#pragma once

#include "PathHelpers.h"

#include <QStringList>

namespace tallowmere {

// What "Add All Files in Folder" asks first.
inline constexpr const char* ExtensionPrompt =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)";
// What the folder choosers ask.
inline constexpr const char* FolderPrompt = "Please select folder:";
inline constexpr const char* OpenDialogTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* OpenDialogFilter = "PowerPoint Files (*.ppt*)";

// The rows that an open-file dialog's choice adds: one file unchanged; several each as
// folder + separator + name, cleaned of doubled separators.
QStringList rowsFromOpenDialog(const QStringList& chosen);

} // namespace tallowmere

#pragma once

#include <QString>

namespace tallowmere {

class UserDialogs;

inline constexpr const char* FolderPrompt = "Please select folder:";

// The modal folder chooser: the chosen folder (no trailing separator unless it is a root),
// or the empty text when the user cancelled.
QString BrowseForFolder(UserDialogs& dialogs, const QString& title, const QString& startFolder);

} // namespace tallowmere

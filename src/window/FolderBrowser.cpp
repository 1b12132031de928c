/*
 * Passes the title and start folder to the caller's UserDialogs and returns its answer unchanged.
 */
#include "FolderBrowser.h"

#include "UserDialogs.h"

namespace tallowmere {

QString BrowseForFolder(UserDialogs& dialogs, const QString& title, const QString& startFolder)
{
    return dialogs.chooseFolder(title, startFolder);
}

} // namespace tallowmere

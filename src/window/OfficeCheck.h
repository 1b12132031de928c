#pragma once

#include <QString>

namespace tallowmere {

class DesktopOpener;
class OfficeSuite;
class UserDialogs;

inline constexpr const char* OfficeDownloadPage = "https://www.libreoffice.org/download/";

QString officeMissingText();

// The start-up presence check: true when the office answers. Otherwise the user is told and
// may open the download page; the caller then ends the program.
bool CheckOpenOffice(OfficeSuite& office, UserDialogs& dialogs, DesktopOpener& opener);

} // namespace tallowmere

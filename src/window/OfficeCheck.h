#pragma once

#include <QString>

namespace tallowmere {

class DesktopOpener;
class OfficeSuite;
class UserDialogs;

inline constexpr const char* OfficeDownloadPage = "https://www.libreoffice.org/download/";

QString officeMissingText();
QString officeCannotStartText(const QString& cause);

// The start-up presence check: true when the office answers. When it is not installed the user
// is told and may open the download page; the caller then ends the program. When it is installed
// but does not start, the user is told why and the window opens (true).
bool CheckOpenOffice(OfficeSuite& office, UserDialogs& dialogs, DesktopOpener& opener);

} // namespace tallowmere

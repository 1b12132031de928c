#pragma once

#include <QString>
#include <stop_token>

namespace tallowmere {

class DesktopOpener;
class OfficeSuite;
class UserDialogs;

inline constexpr const char* OfficeDownloadPage = "https://www.libreoffice.org/download/";

QString officeMissingText();
QString officeCannotStartText(const QString& cause);

// What the start-up presence check found.
struct OfficeCheckResult
{
    enum class Kind { Answers, Missing, CannotStart };
    Kind kind = Kind::Answers;
    QString cause; // why it cannot start
};

// Asks the office to start: slow (an office starts), so not on the window's thread.
OfficeCheckResult checkOffice(OfficeSuite& office, std::stop_token stop = {});

// Tells the user what the check found: true when the program goes on. When the office is not
// installed the user is told and may open the download page; the caller then ends the program.
// When it is installed but does not start, the user is told why and the window stays (true).
bool tellOfficeCheck(const OfficeCheckResult& found, UserDialogs& dialogs, DesktopOpener& opener);

} // namespace tallowmere

/*
 * Finds out whether the office starts and puts the outcome into words for the user, split so that
 * the slow half can run off the window's thread. checkOffice returns a result and shows nothing;
 * tellOfficeCheck takes that result, shows the message it calls for and answers whether the
 * program goes on.
 */
#include "OfficeCheck.h"

#include "DesktopOpener.h"
#include "ErrorTrap.h"
#include "OfficeSuite.h"
#include "UserDialogs.h"

#include <QUrl>
#include <exception>

namespace tallowmere {

// The line breaks mix "\r\n" with a bare "\r"; QtUserDialogs::displayText turns both into "\n".
QString officeMissingText()
{
    return QStringLiteral("Error 214878392\r\n\r\n"
                          "OpenOffice is required to run this software. It is not installed on "
                          "this computer.\r\r"
                          "Woud you like to open this site now?\r\n\r\n"
                          "(If you think this error is a mistake and you have OpenOffice "
                          "installed, please email a screenshot of this error message and a "
                          "screenshot of the OpenOffice 'About' window to ") +
           QString::fromLatin1(SupportEmailAddress) + QStringLiteral(")");
}

QString officeCannotStartText(const QString& cause)
{
    return QStringLiteral("LibreOffice is installed, but it could not be started: ") + cause +
           QStringLiteral("\r\n\r\nFiles cannot be converted until it starts. The README's "
                          "\"Where things are kept\" says which folders it needs; each "
                          "conversion tries to start it again.");
}

OfficeCheckResult checkOffice(OfficeSuite& office, std::stop_token stop)
{
    // Standard exceptions become results here, since one that left a thread's function would end
    // the program. An office not found and an answer of false both fall through to Missing; any
    // other failure carries its text as the cause.
    try {
        if (office.createServiceManager(std::move(stop)))
            return {};
    } catch (const OfficeNotFound&) {
        // Not installed: explained by tellOfficeCheck.
    } catch (const std::exception& failure) {
        return {OfficeCheckResult::Kind::CannotStart, QString::fromLocal8Bit(failure.what())};
    }
    return {OfficeCheckResult::Kind::Missing, {}};
}

bool tellOfficeCheck(const OfficeCheckResult& found, UserDialogs& dialogs, DesktopOpener& opener)
{
    try {
        switch (found.kind) {
        case OfficeCheckResult::Kind::Answers:
            return true;
        case OfficeCheckResult::Kind::CannotStart:
            // Installed, but it does not start: say why, and let the window stay all the same.
            showPlainMessage(dialogs, officeCannotStartText(found.cause));
            return true;
        case OfficeCheckResult::Kind::Missing:
            // Either answer leads to the return of false below; Yes only opens the download page
            // first.
            if (showPlainMessage(dialogs, officeMissingText(), MessageButtons::YesNo,
                                 MessageAnswer::Yes) == MessageAnswer::Yes)
                opener.open(QUrl(QString::fromLatin1(OfficeDownloadPage)));
            break;
        }
    } catch (const std::exception&) {
        // Nothing more can be done; the program goes on or ends as the check found.
    }
    // Reached after the Missing message or when showing a message threw: CannotStart still gives
    // true, Missing false.
    return found.kind != OfficeCheckResult::Kind::Missing;
}

} // namespace tallowmere

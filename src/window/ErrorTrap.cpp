/*
 * Runs a handler's steps one at a time, so that an exception in one becomes a report and the steps
 * after it still run. Both test() and report() go through at(), which catches the exception, takes
 * its text and calls the reporter. The constructor taking dialogs supplies a reporter that shows a
 * message box.
 */
#include "ErrorTrap.h"

#include "Failure.h"
#include "UserDialogs.h"

#include <exception>

namespace tallowmere {

QString applicationErrorText(const QString& location, int line, const QString& description)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString::fromLatin1(SupportEmailAddress);
}

void reportApplicationError(UserDialogs& dialogs, const QString& location, int line,
                            const QString& description)
{
    dialogs.showMessage({applicationErrorText(location, line, description),
                         QStringLiteral("Application Error"), MessageButtons::Ok,
                         MessageIcon::Exclamation, MessageAnswer::Ok, QString(), QString()});
}

ErrorTrap::ErrorTrap(QString location, Reporter reporter)
    : m_location(std::move(location)), m_reporter(std::move(reporter))
{}

// The reporter keeps a reference to the dialogs, so they must outlive the trap.
ErrorTrap::ErrorTrap(QString location, UserDialogs& dialogs)
    : ErrorTrap(std::move(location),
                [&dialogs](const QString& where, int line, const QString& description) {
                    reportApplicationError(dialogs, where, line, description);
                })
{}

void ErrorTrap::report(int line, const std::exception& failure)
{
    // Thrown again so that at() words it; a Failure keeps its type and thus its description().
    at(line, [&] {
        if (const auto* known = dynamic_cast<const Failure*>(&failure))
            throw *known;
        throw std::runtime_error(failure.what());
    });
}

bool ErrorTrap::at(int line, const std::function<void()>& statement)
{
    QString description;
    try {
        statement();
        return true;
    } catch (const Failure& failure) {
        description = failure.description();
    } catch (const std::exception& error) {
        description = QString::fromLocal8Bit(error.what());
    }
    // Outside the try: what the reporter throws reaches the caller.
    m_reporter(m_location, line, description);
    return false;
}

bool ErrorTrap::test(int line, const std::function<bool()>& condition)
{
    // Stays true when the condition throws, as the assignment is then never reached.
    bool held = true;
    at(line, [&] { held = condition(); });
    return held;
}

} // namespace tallowmere

#pragma once

#include <QString>
#include <functional>

namespace tallowmere {

class UserDialogs;

inline constexpr const char* SupportEmailAddress = "support@tallowmere.org";

// The "Application Error" report: description, CR LF, location, "at line N", CR CR and the
// request to mail a screenshot to support.
QString applicationErrorText(const QString& location, int line, const QString& description);
void reportApplicationError(UserDialogs& dialogs, const QString& location, int line,
                            const QString& description);

// Runs a handler's numbered statements: a statement that fails is reported with the handler's
// location and the statement's line, and the handler goes on with the next statement.
class ErrorTrap
{
public:
    using Reporter =
        std::function<void(const QString& location, int line, const QString& description)>;

    ErrorTrap(QString location, Reporter reporter);
    ErrorTrap(QString location, UserDialogs& dialogs);

    // One statement on its line. Returns false when it failed.
    bool at(int line, const std::function<void()>& statement);
    // The test of a conditional step. A test that fails counts as held: the body runs next.
    bool test(int line, const std::function<bool()>& condition);

    // Reports a failure of the given line without running a statement.
    void report(int line, const std::exception& failure);

private:
    QString m_location;
    Reporter m_reporter;
};

} // namespace tallowmere

#pragma once

#include <QString>
#include <stdexcept>

namespace tallowmere {

// What went wrong, as far as callers tell causes apart.
enum class FailureCause {
    Unspecified,
    // The system refused: no permission for the file or folder.
    PermissionDenied,
    // The file or folder, or a folder on its path, is not there.
    NotFound,
    // Any other failure of the file system to read or list it.
    Inaccessible,
};

// The cause of a failed system call, from its errno.
FailureCause failureCauseOf(int systemError);

// A failed statement: what the error report shows as its description, why it failed and, when
// a system call failed, its errno.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& description, FailureCause cause = FailureCause::Unspecified,
                     int systemError = 0)
        : std::runtime_error(description.toStdString()), m_description(description), m_cause(cause),
          m_systemError(systemError)
    {}

    const QString& description() const { return m_description; }
    FailureCause cause() const { return m_cause; }
    int systemError() const { return m_systemError; }

private:
    QString m_description;
    FailureCause m_cause;
    int m_systemError;
};

} // namespace tallowmere

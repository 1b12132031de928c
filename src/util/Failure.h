#pragma once

#include <QString>
#include <stdexcept>

namespace tallowmere {

// The error numbers of failed file-system calls that callers test.
inline constexpr int PermissionDenied = 70;
inline constexpr int PathNotFound = 76;

// A failed statement: what the error report shows as its description. The number is the
// platform-style error number some callers test (70 permission denied, 76 path not found).
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& description, int number = 0)
        : std::runtime_error(description.toStdString()), m_description(description),
          m_number(number)
    {}

    const QString& description() const { return m_description; }
    int number() const { return m_number; }

private:
    QString m_description;
    int m_number;
};

} // namespace tallowmere

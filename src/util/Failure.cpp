/*
 * Sorts errno values into the causes callers tell apart; a value not listed, even 0, counts as
 * Inaccessible.
 */
#include "Failure.h"

#include <cerrno>

namespace tallowmere {

FailureCause failureCauseOf(int systemError)
{
    switch (systemError) {
    case EACCES:
    case EPERM:
        return FailureCause::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return FailureCause::NotFound;
    default:
        return FailureCause::Inaccessible;
    }
}

} // namespace tallowmere

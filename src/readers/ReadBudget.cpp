/*
 * Ends a look into a file by throwing LookEnded when its byte totals, deadline or stop request
 * call for it. Bytes read and bytes kept have separate totals, and charging either also polls the
 * stop and the clock.
 */
#include "ReadBudget.h"

namespace tallowmere {

namespace {

QString lookEndText(LookEnd why)
{
    switch (why) {
    case LookEnd::Loop:
        return QStringLiteral("The file's internal tables loop: it is damaged.");
    case LookEnd::TooLarge:
        return QStringLiteral("The file's internal tables ask for far more than a presentation "
                              "holds: it is damaged.");
    case LookEnd::TimedOut:
        return QStringLiteral("Reading the file's internal tables took longer than its time "
                              "limit: it is damaged.");
    case LookEnd::Stopped:
        break;
    }
    return QStringLiteral("Stopped.");
}

} // namespace

LookEnded::LookEnded(LookEnd why) : Failure(lookEndText(why)), m_why(why) {}

void ReadBudget::check() const
{
    // Tested before the clock, so a stopped run that is also late counts as stopped.
    if (m_stop.stop_requested())
        throw LookEnded(LookEnd::Stopped);
    if (m_deadline != Clock::time_point::max() && Clock::now() > m_deadline)
        throw LookEnded(LookEnd::TimedOut);
}

void ReadBudget::read(qint64 bytes)
{
    m_read += bytes;
    // Reaching the limit exactly is allowed; one byte more throws.
    if (m_read > m_mostRead)
        throw LookEnded(LookEnd::TooLarge);
    check();
}

void ReadBudget::keep(qint64 bytes)
{
    m_kept += bytes;
    if (m_kept > m_mostKept)
        throw LookEnded(LookEnd::TooLarge);
    check();
}

} // namespace tallowmere

#pragma once

#include <QString>

namespace tallowmere {

// The location text of a main-window handler in its error reports.
inline QString handlerLocation(const char* handler)
{
    return QStringLiteral("in Corvisk2021/08/31.Form1.") + QString::fromLatin1(handler) +
           QLatin1Char(' ');
}

} // namespace tallowmere

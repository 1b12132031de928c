#pragma once

#include <QString>

namespace tallowmere {

// Tells the person something through the desktop's notifications, for when the window is not
// in front. Says nothing where the desktop has no notification service.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString& summary, const QString& body) = 0;
};

} // namespace tallowmere

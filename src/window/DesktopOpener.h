#pragma once

#include <QUrl>

namespace tallowmere {

// Opens a folder or web address with the desktop's default action.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

} // namespace tallowmere

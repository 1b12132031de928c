#pragma once

#include <QFileInfo>
#include <QUrl>

namespace tallowmere {

// Opens a folder or web address with the desktop's default action.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool open(const QUrl& url) = 0;
    // Shows the file in its folder: pointed at where the desktop's file manager can, the
    // folder opened otherwise.
    virtual bool showInFolder(const QString& file)
    {
        return open(QUrl::fromLocalFile(QFileInfo(file).absolutePath() + QLatin1Char('/')));
    }
};

} // namespace tallowmere

#include "OfficeSuite.h"

#include "Failure.h"

#include <QFileInfo>
#include <QUrl>

namespace tallowmere {

PropertyValue MakePropertyValue(const QString& name, const QVariant& value)
{
    return {name, value};
}

void throwNotGiven(const char* what)
{
    throw Failure(QStringLiteral("The office did not give its %1.").arg(QLatin1String(what)));
}

QString fileUrl(const QString& localPath)
{
    // A relative path (a folder typed by hand) is taken from the current folder, as the
    // folder test before the run takes it.
    return QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath())
        .toString(QUrl::FullyEncoded);
}

} // namespace tallowmere

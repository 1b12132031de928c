#include "OfficeSuite.h"

#include "Failure.h"
#include "LegacyReport.h"

#include <QFileInfo>
#include <QUrl>

namespace tallowmere {

PropertyValue MakePropertyValue(const QString& name, const QVariant& value)
{
    return {name, value};
}

void throwObjectNotSet()
{
    throw Failure(QStringLiteral("Object variable or With block variable not set"), ObjectNotSet);
}

QString fileUrl(const QString& localPath)
{
    // A relative path (a folder typed by hand) is taken from the current folder, as the
    // folder test before the run takes it.
    return QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath())
        .toString(QUrl::FullyEncoded);
}

} // namespace tallowmere

#include "OfficeSuite.h"

#include <QUrl>

namespace tallowmere {

PropertyValue MakePropertyValue(const QString& name, const QVariant& value)
{
    return {name, value};
}

QString fileUrl(const QString& localPath)
{
    return QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded);
}

} // namespace tallowmere

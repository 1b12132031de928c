#include "OfficeSuite.h"

#include "Failure.h"

#include <QUrl>

namespace tallowmere {

PropertyValue MakePropertyValue(const QString& name, const QVariant& value)
{
    return {name, value};
}

void throwObjectNotSet()
{
    throw Failure(QStringLiteral("Object variable or With block variable not set"), 91);
}

QString fileUrl(const QString& localPath)
{
    return QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded);
}

} // namespace tallowmere

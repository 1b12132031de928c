#include "OutputPath.h"

#include "Failure.h"
#include "PathHelpers.h"

#include <QFileInfo>

namespace tallowmere {

QString outputPath(const QString& sourcePath, bool intoFolder, const QString& folder)
{
    const QString name = StripExtension(GetFileName(sourcePath)) + QStringLiteral(".odp");
    const QString base = intoFolder ? folder : GetFolderPath(sourcePath);
    return CleanPath(base + separator() + name);
}

void refuseOverwritingSource(const QString& sourcePath, const QString& outputPath)
{
    const QFileInfo source(sourcePath);
    const QFileInfo output(outputPath);
    if (source.exists() && output.exists() &&
        source.canonicalFilePath() == output.canonicalFilePath())
        throw Failure(QStringLiteral("The result would replace its source file ") + outputPath +
                      QStringLiteral("; it was not stored."));
}

} // namespace tallowmere

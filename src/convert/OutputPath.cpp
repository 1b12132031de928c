/*
 * Derives where a source's result is stored and, by throwing Failure, turns down a name too long
 * to store or a result that is its own source.
 */
#include "OutputPath.h"

#include "Failure.h"
#include "FailureText.h"
#include "PathHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace tallowmere {

QString outputPath(const QString& sourcePath, bool intoFolder, const QString& folder)
{
    const QString name = withoutExtension(fileNameOf(sourcePath)) + QStringLiteral(".odp");
    const QString base = intoFolder ? folder : folderOf(sourcePath);
    return collapseSeparators(base + separator() + name);
}

void checkOutputName(const QString& outputPath)
{
    const QFileInfo output(outputPath);
    const QByteArray folder = QFile::encodeName(output.absolutePath());
    const long longestName = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const long longestPath = ::pathconf(folder.constData(), _PC_PATH_MAX);
    // Counted in encoded bytes, as the limits are: an umlaut takes two in UTF-8.
    const qsizetype name = QFile::encodeName(output.fileName()).size();
    const qsizetype path = QFile::encodeName(output.absoluteFilePath()).size();
    // A limit of -1 means none or unknown and is not checked. The path limit includes the closing
    // null, hence >=: at 4096, 4095 bytes still pass.
    if ((longestName > 0 && name > longestName) || (longestPath > 0 && path >= longestPath))
        throw Failure(failure_text::nameTooLong(outputPath));
}

void refuseOverwritingSource(const QString& sourcePath, const QString& outputPath)
{
    const QFileInfo source(sourcePath);
    const QFileInfo output(outputPath);
    // Canonical paths see through symbolic links but are empty for missing files, which would then
    // compare equal without exists().
    if (source.exists() && output.exists() &&
        source.canonicalFilePath() == output.canonicalFilePath())
        throw Failure(QStringLiteral("The result would replace its source file ") + outputPath +
                      QStringLiteral("; it was not stored."));
}

} // namespace tallowmere

/*
 * Takes a source's path, size and modification time from the file system, turns them into document
 * properties for a result, and reads such a record back from a file already under an output name.
 * Of a record read back only the path is handed on; size and time are not compared here.
 */
#include "SourceRecord.h"

#include "PresentationPackage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tallowmere {

namespace {

// "2026-12-13T11:36:20.123456789Z", always with the nine digits: a time without them was written
// by a version that kept whole seconds.
QString modifiedText(const SourceRecord& record)
{
    QString text = QDateTime::fromSecsSinceEpoch(record.modified, Qt::UTC).toString(Qt::ISODate);
    // The fraction goes in before the closing Z, padded to nine digits: 5 nanoseconds become
    // .000000005, and a record without nanoseconds gets nine zeros.
    if (text.endsWith(QLatin1Char('Z')))
        text.insert(text.size() - 1,
                    QStringLiteral(".%1").arg(record.modifiedNanoseconds.value_or(0), 9, 10,
                                              QLatin1Char('0')));
    return text;
}

} // namespace

std::optional<SourceRecord> recordOfSource(const QString& source)
{
    struct stat info
    {
    };
    // Follows a link: size and time are the target's, while the path recorded below stays the
    // link's own.
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return std::nullopt;
    return SourceRecord{QFileInfo(source).absoluteFilePath(), static_cast<qint64>(info.st_size),
                        static_cast<qint64>(info.st_mtim.tv_sec),
                        static_cast<qint64>(info.st_mtim.tv_nsec)};
}

QList<PropertyValue> sourceRecordProperties(const SourceRecord& record)
{
    return {
        MakePropertyValue(QString::fromLatin1(record_property::Path), record.path),
        MakePropertyValue(QString::fromLatin1(record_property::Size), QString::number(record.size)),
        MakePropertyValue(QString::fromLatin1(record_property::Modified), modifiedText(record)),
    };
}

ExistingResult lookAtExistingResult(const QString& output, ReadBudget budget)
{
    struct stat info
    {
    };
    // Does not follow a link, so even a dangling one counts as something standing under the name.
    if (::lstat(QFile::encodeName(output).constData(), &info) != 0)
        return {};
    try {
        const std::optional<SourceRecord> record =
            recordInMeta(readPackageMeta(output, budget), budget);
        if (record)
            return {ExistingResult::State::Recorded, record->path};
    } catch (const std::exception&) {
        // Whatever a crafted file does to the look, it is no result of ours.
    }
    return {ExistingResult::State::Unrecorded, QString()};
}

} // namespace tallowmere

#include "SourceRecord.h"

#include "PresentationPackage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <sys/stat.h>

namespace tallowmere {

namespace {

constexpr const char* PathProperty = "TallowmereSource";
constexpr const char* SizeProperty = "TallowmereSourceSize";
constexpr const char* ModifiedProperty = "TallowmereSourceModified";

} // namespace

std::optional<SourceRecord> recordOfSource(const QString& source)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return std::nullopt;
    return SourceRecord{QFileInfo(source).absoluteFilePath(), static_cast<qint64>(info.st_size),
                        static_cast<qint64>(info.st_mtim.tv_sec)};
}

QList<PropertyValue> sourceRecordProperties(const SourceRecord& record)
{
    return {
        MakePropertyValue(QString::fromLatin1(PathProperty), record.path),
        MakePropertyValue(QString::fromLatin1(SizeProperty), QString::number(record.size)),
        MakePropertyValue(
            QString::fromLatin1(ModifiedProperty),
            QDateTime::fromSecsSinceEpoch(record.modified, Qt::UTC).toString(Qt::ISODate)),
    };
}

std::optional<SourceRecord> recordInMeta(const QByteArray& meta)
{
    QXmlStreamReader reader(meta);
    QString path;
    QString size;
    QString modified;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("user-defined"))
            continue;
        const QString name = reader.attributes().value(QStringLiteral("meta:name")).toString();
        const QString value = reader.readElementText();
        if (name == QLatin1String(PathProperty))
            path = value;
        else if (name == QLatin1String(SizeProperty))
            size = value;
        else if (name == QLatin1String(ModifiedProperty))
            modified = value;
    }
    if (path.isEmpty())
        return std::nullopt;
    bool sizeRead = false;
    SourceRecord record{path, size.toLongLong(&sizeRead), 0};
    const QDateTime time = QDateTime::fromString(modified, Qt::ISODate);
    if (!sizeRead || !time.isValid())
        return SourceRecord{path, -1, 0}; // names the source, matches no identity
    record.modified = time.toSecsSinceEpoch();
    return record;
}

ExistingResult lookAtExistingResult(const QString& output)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(output).constData(), &info) != 0)
        return {};
    const std::optional<SourceRecord> record = recordInMeta(readPackageMeta(output));
    if (!record)
        return {ExistingResult::State::Unrecorded, QString()};
    return {ExistingResult::State::Recorded, record->path};
}

} // namespace tallowmere

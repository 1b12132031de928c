#include "SourceRecord.h"

#include "PresentationPackage.h"
#include "XmlParts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tallowmere {

namespace {

constexpr const char* PathProperty = "TallowmereSource";
constexpr const char* SizeProperty = "TallowmereSourceSize";
constexpr const char* ModifiedProperty = "TallowmereSourceModified";

// "2026-12-13T11:36:20.123456789Z", always with the nine digits: a time without them was written
// by a version that kept whole seconds.
QString modifiedText(const SourceRecord& record)
{
    QString text = QDateTime::fromSecsSinceEpoch(record.modified, Qt::UTC).toString(Qt::ISODate);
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
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return std::nullopt;
    return SourceRecord{QFileInfo(source).absoluteFilePath(), static_cast<qint64>(info.st_size),
                        static_cast<qint64>(info.st_mtim.tv_sec),
                        static_cast<qint64>(info.st_mtim.tv_nsec)};
}

bool SourceRecord::matches(const SourceRecord& now) const
{
    return path == now.path && size == now.size && modified == now.modified &&
           (!modifiedNanoseconds || !now.modifiedNanoseconds ||
            *modifiedNanoseconds == *now.modifiedNanoseconds);
}

QList<PropertyValue> sourceRecordProperties(const SourceRecord& record)
{
    return {
        MakePropertyValue(QString::fromLatin1(PathProperty), record.path),
        MakePropertyValue(QString::fromLatin1(SizeProperty), QString::number(record.size)),
        MakePropertyValue(QString::fromLatin1(ModifiedProperty), modifiedText(record)),
    };
}

std::optional<SourceRecord> recordInMeta(const QByteArray& meta)
{
    QString path;
    QString size;
    QString modified;
    ReadBudget budget; // the meta was read on a budget of its own already
    forEachStartElement(meta, budget, [&](const XmlElement& element) {
        if (element.localName() != "user-defined")
            return;
        const QString name = element.attribute("meta:name").value_or(QString());
        if (name == QLatin1String(PathProperty))
            path = element.text();
        else if (name == QLatin1String(SizeProperty))
            size = element.text();
        else if (name == QLatin1String(ModifiedProperty))
            modified = element.text();
    });
    if (path.isEmpty())
        return std::nullopt;
    bool sizeRead = false;
    SourceRecord record{path, size.toLongLong(&sizeRead), 0, std::nullopt};
    // The fraction of a second, if any, apart: the date reader keeps milliseconds only.
    std::optional<qint64> nanoseconds;
    const qsizetype point = modified.indexOf(QLatin1Char('.'));
    if (point >= 0 && modified.endsWith(QLatin1Char('Z'))) {
        bool fractionRead = false;
        const QString fraction = modified.mid(point + 1, modified.size() - point - 2);
        nanoseconds = fraction.leftJustified(9, QLatin1Char('0')).left(9).toLongLong(&fractionRead);
        if (!fractionRead || fraction.isEmpty())
            nanoseconds.reset();
        modified = modified.left(point) + QLatin1Char('Z');
    }
    const QDateTime time = QDateTime::fromString(modified, Qt::ISODate);
    if (!sizeRead || !time.isValid())
        return SourceRecord{path, -1, 0, std::nullopt}; // names the source, matches no identity
    record.modified = time.toSecsSinceEpoch();
    record.modifiedNanoseconds = nanoseconds;
    return record;
}

ExistingResult lookAtExistingResult(const QString& output)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(output).constData(), &info) != 0)
        return {};
    try {
        ReadBudget budget;
        const std::optional<SourceRecord> record = recordInMeta(readPackageMeta(output, budget));
        if (record)
            return {ExistingResult::State::Recorded, record->path};
    } catch (const std::exception&) {
        // Whatever a crafted file does to the look, it is no result of ours.
    }
    return {ExistingResult::State::Unrecorded, QString()};
}

} // namespace tallowmere

/*
 * Reads back, from a result's meta.xml, the record of the source it was made from, and compares
 * such a record with the source as it stands. recordInMeta gathers the three text properties first
 * and parses them afterwards, so their order in the part does not matter. The outcome takes one of
 * three forms: no record, a path with size -1, or a full record.
 */
#include "RecordedSource.h"

#include "XmlParts.h"

#include <QDateTime>

namespace tallowmere {

bool SourceRecord::matches(const SourceRecord& now) const
{
    return path == now.path && size == now.size && modified == now.modified &&
           (!modifiedNanoseconds || !now.modifiedNanoseconds ||
            *modifiedNanoseconds == *now.modifiedNanoseconds);
}

std::optional<SourceRecord> recordInMeta(const QByteArray& meta, ReadBudget& budget)
{
    QString path;
    QString size;
    QString modified;
    forEachStartElement(meta, budget, [&](const XmlElement& element) {
        if (element.localName() != "user-defined")
            return;
        const QString name = element.attribute("meta:name").value_or(QString());
        if (name == QLatin1String(record_property::Path))
            path = element.text();
        else if (name == QLatin1String(record_property::Size))
            size = element.text();
        else if (name == QLatin1String(record_property::Modified))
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
        // Padding to nine digits turns the fraction into nanoseconds: ".25Z" gives "25", then
        // 250000000. Digits past the ninth are cut off.
        nanoseconds = fraction.leftJustified(9, QLatin1Char('0')).left(9).toLongLong(&fractionRead);
        // An empty fraction was padded to nine zeros and reads as 0, so it needs a test of its own
        // to end up as no nanoseconds.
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

} // namespace tallowmere

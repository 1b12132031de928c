#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallowmere {

// Which source a result was made from, kept inside the result (as custom document properties
// in its meta.xml), so that it goes wherever the result goes and survives an edit in the
// office. The identity (size and modification time, to the nanosecond) survives a copy that
// keeps times; a source that changed no longer matches its result.
struct SourceRecord
{
    QString path; // absolute
    qint64 size = -1;
    qint64 modified = 0; // seconds since the epoch, UTC
    // The part of a second; none in records written by versions that kept whole seconds.
    std::optional<qint64> modifiedNanoseconds;

    bool operator==(const SourceRecord&) const = default;
    // True when this recorded source is the source as it is now: the same path, size and time
    // (a record without nanoseconds matches on the second).
    bool matches(const SourceRecord& now) const;
};

// The record in an unpacked meta.xml; nullopt when there is none. Read on the budget (its stop
// and clock): a result at a source's output path may be anybody's file.
std::optional<SourceRecord> recordInMeta(const QByteArray& meta, ReadBudget& budget);

// The names of the custom properties that hold the record.
namespace record_property {
inline constexpr const char* Path = "TallowmereSource";
inline constexpr const char* Size = "TallowmereSourceSize";
inline constexpr const char* Modified = "TallowmereSourceModified";
} // namespace record_property

} // namespace tallowmere

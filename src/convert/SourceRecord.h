#pragma once

#include "OfficeSuite.h"

#include <QByteArray>
#include <QList>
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

// The record of the source as it is now; nullopt when it cannot be read.
std::optional<SourceRecord> recordOfSource(const QString& source);
// The document properties that write the record into a result.
QList<PropertyValue> sourceRecordProperties(const SourceRecord& record);
// The record in an unpacked meta.xml; nullopt when there is none.
std::optional<SourceRecord> recordInMeta(const QByteArray& meta);

// What stands under a result's name before a batch writes there.
struct ExistingResult
{
    enum class State { Missing, Unrecorded, Recorded };
    State state = State::Missing;
    QString recordedSource; // when Recorded
};
// A quick look (the package's directory and meta.xml only, no check of its content).
ExistingResult lookAtExistingResult(const QString& output);

} // namespace tallowmere

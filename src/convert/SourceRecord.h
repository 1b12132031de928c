#pragma once

#include "OfficeSuite.h"
#include "RecordedSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tallowmere {

// The record of the source as it is now; nullopt when it cannot be read.
std::optional<SourceRecord> recordOfSource(const QString& source);
// The document properties that write the record into a result.
QList<PropertyValue> sourceRecordProperties(const SourceRecord& record);

// What stands under a result's name before a batch writes there.
struct ExistingResult
{
    enum class State { Missing, Unrecorded, Recorded };
    State state = State::Missing;
    QString recordedSource; // when Recorded
};
// A quick look (the package's directory and meta.xml only, no check of its content), on the
// budget: a file the look cannot finish records no source.
ExistingResult lookAtExistingResult(const QString& output, ReadBudget budget = {});

} // namespace tallowmere

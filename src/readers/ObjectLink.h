#pragma once

#include "PowerPointRecords.h"
#include "ReadBudget.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallowmere {

// The compound file a PowerPoint 97 object's storage record holds: as written, or inflated when
// the record says it is compressed (its first four bytes then give the size inflated). Nothing
// when it does not inflate whole to that size, or the size passes "most".
std::optional<QByteArray> objectStorage(const QByteArray& stream, const Record& record, qint64 most,
                                        ReadBudget& budget);

// The file a linked object's storage names as its source: the path of the file moniker (alone,
// or first in a composite one, as a link to a sheet's range is written) in its "\1Ole" stream,
// the absolute one where both an absolute and a relative one are written. Empty for an embedded
// object's storage and for a link to anything but a file. An ANSI path is read in the code page.
QString linkSourceFile(const QByteArray& storage, std::optional<int> codePage, ReadBudget& budget);

// The path of the file moniker whose class id starts the bytes at the offset; nothing when the
// bytes there are no whole file moniker.
std::optional<QString> fileMonikerPath(const QByteArray& bytes, qint64 at,
                                       std::optional<int> codePage);

} // namespace tallowmere

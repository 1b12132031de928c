#pragma once

#include <QCursor>
#include <optional>

namespace tallowmere {

// A cursor from a .cur (or any image) file, with the hot spot the file records; nothing when
// the file cannot be read as a picture.
std::optional<QCursor> loadCursorFile(const QString& path);

} // namespace tallowmere

#pragma once

#include <QString>

namespace tallowmere {

inline constexpr const char* PresentationMimeType =
    "application/vnd.oasis.opendocument.presentation";

// True when the file is a complete OpenDocument presentation package: a zip archive whose first
// entry is the stored "mimetype" of a presentation and whose central directory, found at the
// end, lists a "content.xml". A truncated or empty file fails; the entries are not unpacked.
bool isPresentationPackage(const QString& path);

} // namespace tallowmere

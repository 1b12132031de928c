#pragma once

#include <QString>

namespace tallowmere {

// The office's message without the places in its own sources that it names.
QString withoutOfficeSourceLocations(const QString& officeMessage);

} // namespace tallowmere

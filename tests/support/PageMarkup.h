#pragma once

#include <QString>

namespace tallowmere::test {

// Whether every element in a migration page's body is one the page writes of its own, with
// attributes of its own: no handler ("onerror="), a picture only from the page's folder of
// pictures ("page_files/"), a line break only between the run's facts, one script (the page's).
// A report's text that became markup fails it.
bool onlyOwnElements(const QString& page);

} // namespace tallowmere::test

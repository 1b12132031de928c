#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tallowmere::test {

// Whether every element in a migration page's body is one the page writes of its own, with
// attributes of its own: no handler ("onerror="), a picture only from the page's folder
// ("page_files/"), a line break only between the run's facts, scripts only of its own and from
// its folder. A report's text that became markup fails it.
bool onlyOwnElements(const QString& page);

// The data a page's script draws from, read back from the page's folder: the value a data file
// gives ("tallowmere.rows[2]=[...];" gives the array), each part of the rows or of the names
// in order as one array; none where a file is not the data the page writes.
std::optional<QJsonValue> pageData(const QString& folder, const QString& file);
std::optional<QJsonArray> pageParts(const QString& folder, const QString& kind);

} // namespace tallowmere::test

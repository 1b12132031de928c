#pragma once

#include "RunRecord.h"

#include <QString>
#include <QStringList>

namespace tallowmere {

// Reads the record of one or more JSON reports (JSON Lines, as batch mode writes them), in
// order. Lines that are no JSON object, or hold no record of a source, are left out and named
// (a killed run's last line may be cut); empty lines are passed over. Throws Failure when a
// report cannot be read.
RunRecord readReportLines(const QStringList& reports);

// Writes the migration page of the record to the path (".html"), and beside it the folder of its
// pictures (the path without ".html", then "_files"): a summary of the run, then a table row for
// each source (outcome as data-status, warnings with their slides, what the source held against
// what the result holds, the reason of a failure or a skip, the slides the line shows side by
// side as read and as stored, the first slide of the source and of the result as each carries
// it), rows that can be filtered (the filter in the address, "#failed")
// and sorted, by keyboard too. Styles and script are inside the page: nothing is fetched from
// elsewhere, and links to sources and results are relative to the page. A file or folder
// already there is replaced only when it is a page, or a picture folder, of ours. Throws Failure
// when the page cannot be written.
void writeMigrationPage(const RunRecord& record, const QString& pagePath);

// Throws Failure when a page cannot be written there: a file is there that is not a page of
// ours, or its pictures' place holds something that is not a picture folder of ours.
void checkPagePlace(const QString& pagePath);

// The folder of a page's pictures.
QString pictureFolderOf(const QString& pagePath);

} // namespace tallowmere

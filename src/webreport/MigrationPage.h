#pragma once

#include "RunRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tallowmere {

// The migration page of a run, drawn a source at a time, so that a page of a million sources
// holds a few bytes of each in memory: the page itself (".html") and beside it its folder (the
// path without ".html", then "_files") of pictures and of the script files that hold the rows.
//
// The page: a summary of the run (the report lines left out named), a table of the folders the
// sources are in (a tree, folded, sortable) with their counts of decks converted, with losses,
// failed and of each kind of warning, each count a link to the list of those decks, a search
// box that finds a deck by any part of its path, and the list of the decks, failures and losses
// first, a page of rows at a time: filtered (the filter in the address, "#failed"), sorted, by
// keyboard too. Each row: the outcome, warnings with their slides, what the source held against
// what the result holds, the reason of a failure or a skip, the slides shown side by side as
// read and as stored, the first slide of the source and of the result as each carries it. The
// pictures are bounded per deck and in all (see PagePictures.h). Styles and script are the
// page's own: nothing is fetched from elsewhere, and links to sources and results are relative to
// the page. A file or folder already there is replaced only when it is a page, or a page's
// folder, of ours.
class MigrationPageWriter
{
public:
    // Throws Failure when the page cannot be written there (see checkPagePlace).
    explicit MigrationPageWriter(const QString& pagePath);
    ~MigrationPageWriter();
    MigrationPageWriter(const MigrationPageWriter&) = delete;
    MigrationPageWriter& operator=(const MigrationPageWriter&) = delete;

    void add(const FileRecord& file);
    void add(const RunSummary& summary);
    // A report line that held no record, named.
    void leaveOut(const QString& line);
    // Writes the page. Throws Failure when it cannot be written.
    void finish();

private:
    struct Drawing;
    std::unique_ptr<Drawing> m_drawing;
};

// The page of a record.
void writeMigrationPage(const RunRecord& record, const QString& pagePath);
// The page of JSON reports (of one run, or of the shares of a sharded one), read a line at a
// time; each line left out is told to "leftOut" as well.
void writeMigrationPageOfReports(const QStringList& reports, const QString& pagePath,
                                 const std::function<void(const QString&)>& leftOut = {});

// Throws Failure when a page cannot be written there: a file is there that is not a page of
// ours, or its folder's place holds something that is not a page's folder of ours.
void checkPagePlace(const QString& pagePath);

// The folder of a page's pictures and rows.
QString pageFilesFolderOf(const QString& pagePath);

} // namespace tallowmere

/*
 * Draws the migration page and the folder of data files its scripts load. A MigrationPageWriter
 * first claims the page's place, then takes decks, run summaries and left-out lines one at a time,
 * tallying them in its Drawing and handing each deck's row to PageRows. finish comes last and
 * once: it settles the folder tree, writes the rows and folder data by it, and then puts the page
 * in place. The two free functions at the end drive the same writer, from a record in memory or
 * from report files.
 */
#include "MigrationPage.h"

#include "Failure.h"
#include "FolderTable.h"
#include "Html.h"
#include "PageAssets.h"
#include "PagePictures.h"
#include "PageRow.h"
#include "PageRows.h"
#include "ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

namespace tallowmere {

namespace {

// What marks a page and a page's folder as ours, so that a later page may replace them.
constexpr const char* Generator = "<meta name=\"generator\" content=\"Tallowmere migration page\">";
constexpr const char* FolderMark = ".pictures-of-a-migration-page";
// How many of the report lines left out the page names (it counts the rest).
constexpr int MostLeftOutNamed = 100;

// The reason is joined straight onto the folder's name, so it has to bring its own leading space.
Failure folderFailure(const QString& folder, const QString& why = {})
{
    return Failure(QStringLiteral("the page's folder of pictures and rows cannot be written: ") +
                   folder + why);
}

// Makes the page's folder afresh: ours, or new.
void preparePageFolder(const QString& folder)
{
    // exists() follows links, so a link with a missing target would pass for an absent folder;
    // isSymLink is asked first to refuse links of either kind.
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        throw folderFailure(folder, QStringLiteral(" is there and is not a folder of ours"));
    QDir dir(folder);
    // The mark is looked for before anything is removed, so a folder without it is refused with
    // its contents untouched.
    if (info.exists()) {
        if (!QFileInfo::exists(dir.filePath(QString::fromLatin1(FolderMark))))
            throw folderFailure(folder, QStringLiteral(" is there and is not a folder of ours"));
        // Only the files an earlier page put there go.
        for (const QFileInfo& old : dir.entryInfoList(
                 {QStringLiteral("*-source.*"), QStringLiteral("*-result.*"),
                  QStringLiteral("*-slide*-read.jpg"), QStringLiteral("*-slide*-stored.jpg"),
                  QStringLiteral("rows-*.js"), QStringLiteral("names-*.js"),
                  QStringLiteral("index.js"), QStringLiteral("folders.js"),
                  // the rows an earlier page kept while it was drawn, if it was stopped
                  QStringLiteral(".rows-*")},
                 QDir::Files | QDir::Hidden))
            if (!old.isSymLink())
                QFile::remove(old.filePath());
    } else if (!QDir().mkpath(folder)) {
        throw folderFailure(folder);
    }
    // Opening for writing is enough, since only the mark's name is looked for. It is made before
    // any picture or row, so a folder left by a run that stopped midway is still known as ours and
    // can be taken over.
    QFile mark(dir.filePath(QString::fromLatin1(FolderMark)));
    if (!mark.open(QIODevice::WriteOnly))
        throw folderFailure(folder);
}

// Refuses a file at the page's path that is not a page of ours.
void checkPagePath(const QString& pagePath)
{
    // A link with a missing target does not "exist", yet something is at the path, so both
    // questions are needed before the place is called free.
    const QFileInfo info(pagePath);
    if (!info.exists() && !info.isSymLink())
        return;
    // An empty file may be replaced; any other must hold the generator mark in its first 4096
    // bytes. page() therefore has to keep the mark near the top of what it writes.
    QFile existing(pagePath);
    if (info.isSymLink() || !info.isFile() || !existing.open(QIODevice::ReadOnly) ||
        (info.size() > 0 && !existing.read(4096).contains(Generator)))
        throw Failure(QStringLiteral("the page would write over a file that is not a page of "
                                     "ours: ") +
                      pagePath);
}

Html factsList(const QList<RunSummary>& summaries)
{
    // Several runs may share a page: each distinct command, program and office is listed once, in
    // the order met, while the times are added up. Runs of 10.5 s and 5 s show as "15.5 s".
    QStringList commands;
    QStringList programs;
    QStringList offices;
    QDateTime finished;
    double seconds = 0;
    for (const RunSummary& summary : summaries) {
        const auto note = [&](QStringList& list, const QString& value) {
            if (!value.isEmpty() && !list.contains(value))
                list.append(value);
        };
        note(commands, summary.facts.command);
        note(programs, summary.facts.program);
        note(offices, summary.facts.office);
        seconds += summary.seconds;
        // Keeps the latest valid finish. An invalid time never replaces a valid one, and when no
        // run has one the page shows the time of drawing instead.
        if (summary.finished.isValid() && (!finished.isValid() || summary.finished > finished))
            finished = summary.finished;
    }
    // One value a line.
    const auto item = [](const QString& term, const QStringList& values) {
        // A term with no values leaves no trace, not even an empty heading.
        if (values.isEmpty())
            return Html();
        Html shown;
        for (const QString& value : values)
            shown += (shown.isEmpty() ? Html() : Html::element("br")) + Html::text(value);
        return Html::element("dt", term) + Html::element("dd", shown);
    };
    return Html::element(
        "dl", {{"class", QStringLiteral("facts")}},
        item(QStringLiteral("When"), {(finished.isValid() ? finished : QDateTime::currentDateTime())
                                          .toString(Qt::ISODate)}) +
            item(QStringLiteral("Time"), {QStringLiteral("%1 s").arg(seconds, 0, 'f', 1)}) +
            item(QStringLiteral("Command"), commands) + item(QStringLiteral("Program"), programs) +
            item(QStringLiteral("Office"), offices));
}

Html sortableHeader(const char* attribute, const QString& key, const QString& label)
{
    // The attribute tells the two tables apart: "data-sort" for the decks, "data-fsort" for the
    // folders.
    return Html::element("th", {{attribute, key}},
                         Html::element("button", {{"type", QStringLiteral("button")}}, label));
}

} // namespace

// What is gathered between the writer's construction and finish. The counts here cover every deck
// added, so the page can be drawn without going back to the records.
struct MigrationPageWriter::Drawing
{
    explicit Drawing(const QString& path)
        : pagePath(path), folder(pageFilesFolderOf(path)),
          pageFolder(QFileInfo(path).absoluteDir()), pictures(folder), rows(folder)
    {}

    QString pagePath;
    // Has to stay declared ahead of pictures and rows: members are initialised in the order of
    // declaration, and both are built from this one.
    QString folder;
    QDir pageFolder;
    PagePictures pictures;
    FolderTable folders;
    PageRows rows;
    // The kinds of warning the page filters by, a bit each, in the order met; how many decks
    // have warnings of each.
    QStringList kinds;
    // Decks, not warnings: a deck adds to a kind through the kinds listed for it.
    QMap<QString, int> kindDecks;
    QMap<QString, int> byStatus;
    int withLosses = 0;
    int warned = 0;
    int clean = 0;
    QList<RunSummary> summaries;
    // Holds the first MostLeftOutNamed lines only; leftOutCount goes on counting past them.
    QStringList leftOut;
    qint64 leftOutCount = 0;
    // Decks added so far, which is also the number of the latest row, counted from 1.
    qint64 number = 0;

    // "8 converted, 1 failed".
    QString totals() const
    {
        // The map is ordered by status, so the parts come in the same order whatever order the
        // decks came in.
        QStringList parts;
        for (auto status = byStatus.cbegin(); status != byStatus.cend(); ++status)
            parts.append(QString::number(status.value()) + QLatin1Char(' ') +
                         outcomeText(status.key(), false).toLower());
        return parts.join(QStringLiteral(", "));
    }
    Html leftOutList() const;
    Html filterLinks() const;
    Html folderTable() const;
    QString page() const;
};

Html MigrationPageWriter::Drawing::leftOutList() const
{
    // Stays empty when no line and no picture was left out, and then no box is drawn at all.
    Html said;
    if (leftOutCount > 0) {
        Html items;
        for (const QString& line : leftOut)
            items += Html::element("li", line);
        // With 130 lines left out, 100 are named and the last item says "and 30 more".
        if (leftOutCount > leftOut.size())
            items += Html::element(
                "li", QStringLiteral("and %1 more").arg(leftOutCount - leftOut.size()));
        said += Html::element("p", QStringLiteral("Report lines left out:")) +
                Html::element("ul", items);
    }
    const QString pictured = pictures.leftOut();
    if (!pictured.isEmpty())
        said += Html::element("p", {{"class", QStringLiteral("pictures-left-out")}}, pictured);
    return said.isEmpty() ? said
                          : Html::element("div", {{"class", QStringLiteral("left-out")}}, said);
}

// The filters, each with the number of rows it shows.
Html MigrationPageWriter::Drawing::filterLinks() const
{
    Html links;
    const auto filter = [&](const QString& key, const QString& label, qint64 count) {
        links +=
            Html::element("a", {{"href", QLatin1Char('#') + key}},
                          label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
    };
    // These five are offered even when they would show no rows; the statuses after them only when
    // some deck has them.
    filter(QStringLiteral("all"), QStringLiteral("All"), number);
    filter(QStringLiteral("failed"), QStringLiteral("Failed"),
           byStatus.value(QStringLiteral("failed")));
    filter(QStringLiteral("losses"), QStringLiteral("With losses"), withLosses);
    filter(QStringLiteral("warnings"), QStringLiteral("With warnings"), warned);
    filter(QStringLiteral("clean"), QStringLiteral("Clean"), clean);
    for (const QString& status :
         {QStringLiteral("converted-with-losses"), QStringLiteral("up-to-date"),
          QStringLiteral("to-convert"), QStringLiteral("skipped"), QStringLiteral("not-done")})
        if (byStatus.value(status) > 0)
            filter(status, outcomeText(status, false), byStatus.value(status));
    // The prefix keeps a kind of warning apart from the fixed filters: a kind called "failed"
    // would get "kind-failed".
    for (const QString& kind : kinds)
        filter(QStringLiteral("kind-") + kind, kind, kindDecks.value(kind));
    return Html::element(
        "nav", {{"class", QStringLiteral("filters")}, {"aria-label", QStringLiteral("Show")}},
        links);
}

// The folder table's head; its rows the page's script draws from the folders' data.
Html MigrationPageWriter::Drawing::folderTable() const
{
    // The sort keys are FolderColumn values, the same positions that the counts have in each
    // folder's "c" array. Changing the enum's order moves both together.
    Html head =
        sortableHeader("data-fsort", QStringLiteral("name"), QStringLiteral("Folder")) +
        sortableHeader("data-fsort", QString::number(AllDecks), QStringLiteral("Decks")) +
        sortableHeader("data-fsort", QString::number(CleanDecks), QStringLiteral("Converted")) +
        sortableHeader("data-fsort", QString::number(DecksWithLosses),
                       QStringLiteral("With losses")) +
        sortableHeader("data-fsort", QString::number(FailedDecks), QStringLiteral("Failed"));
    // The kinds follow from column 4, so kinds[2] sorts by column 6, the column add counted it in.
    for (qsizetype kind = 0; kind < kinds.size(); ++kind)
        head += sortableHeader("data-fsort", QString::number(FirstKindColumn + kind), kinds[kind]);
    return Html::element("h2", QStringLiteral("Where the losses are")) +
           Html::element(
               "div", {{"class", QStringLiteral("folder-box")}},
               Html::element(
                   "table", {{"class", QStringLiteral("folders")}},
                   Html::element("thead", Html::element("tr", head)) +
                       Html::element("tbody", {{"id", QStringLiteral("folder-rows")}}, Html())));
}

QString MigrationPageWriter::Drawing::page() const
{
    const QString& folderAddress = pictures.folderAddress();
    // Each data file is loaded by a script element, its address made from the folder address that
    // pictures gives.
    const auto data = [&](const QString& file, const Html::Attributes& more = {}) {
        return Html::element(
            "script", Html::Attributes{{"src", folderAddress + QLatin1Char('/') + file}} + more);
    };
    const Html header = Html::element(
        "thead",
        Html::element(
            "tr",
            sortableHeader("data-sort", QStringLiteral("name"), QStringLiteral("Deck")) +
                sortableHeader("data-sort", QStringLiteral("outcome"), QStringLiteral("Outcome")) +
                sortableHeader("data-sort", QStringLiteral("warnings"),
                               QStringLiteral("What happened")) +
                Html::element("th", QStringLiteral("Content (source, result)")) +
                Html::element("th", QStringLiteral("First slide (source, "
                                                   "result)"))));
    const auto pager = [] {
        const auto button = [](const char* to, const QString& label) {
            return Html::element(
                "button", {{"type", QStringLiteral("button")}, {"data-to", QLatin1String(to)}},
                label);
        };
        return Html::element(
            "nav",
            {{"class", QStringLiteral("pages")}, {"aria-label", QStringLiteral("Pages of decks")}},
            button("first", QStringLiteral("First")) +
                button("previous", QStringLiteral("Previous")) +
                Html::element("span", {{"class", QStringLiteral("at")}}, Html()) +
                button("next", QStringLiteral("Next")) + button("last", QStringLiteral("Last")));
    };
    // Order matters: these scripts have neither "defer" nor "async", so they run as they stand.
    // folders.js assigns to tallowmere.tree and needs tallowmere to exist by then, so the start
    // script goes ahead of it. The first rows are asked for only when there is a deck.
    Html scripts = Html::element("script", Html::ours(page_assets::Start)) +
                   data(QStringLiteral("folders.js")) +
                   data(QStringLiteral("index.js"),
                        {{"id", QStringLiteral("index-data")}, {"data-folder", folderAddress}});
    if (number > 0)
        scripts += data(QStringLiteral("rows-0.js"));
    // The table bodies, the "listed" line and the pager's "at" span are written empty. They stand
    // ahead of the page's main script, so that they are already in the document when it runs.
    const Html body =
        Html::element("h1", QStringLiteral("Migration report")) +
        Html::element("p", {{"class", QStringLiteral("totals")}},
                      QString::number(number) + QStringLiteral(" decks: ") + totals()) +
        leftOutList() + factsList(summaries) + folderTable() +
        Html::element("h2", QStringLiteral("Decks")) +
        Html::element("input",
                      {{"type", QStringLiteral("search")},
                       {"id", QStringLiteral("search")},
                       {"placeholder", QStringLiteral("Find a deck by any part of its path")},
                       {"aria-label", QStringLiteral("Find a deck by any part of its path")}}) +
        filterLinks() +
        Html::element("p",
                      {{"id", QStringLiteral("listed")}, {"aria-live", QStringLiteral("polite")}},
                      Html()) +
        pager() +
        Html::element("table", {{"class", QStringLiteral("migration")}},
                      header + Html::element("tbody", {{"id", QStringLiteral("rows")}}, Html())) +
        Html::element("noscript",
                      QStringLiteral("The list of decks and the folder table are drawn by the "
                                     "page's script: allow scripts to see them.")) +
        scripts + Html::element("script", Html::ours(page_assets::Script));
    // The head is the page's own: its generator mark (how a later page knows it may replace
    // this one) and its styles.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n") +
           QString::fromLatin1(Generator) +
           QStringLiteral("\n<meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>Migration report</title>") +
           Html::element("style", Html::ours(page_assets::Style)).markup() +
           QStringLiteral("</head>") + Html::element("body", body).markup() +
           QStringLiteral("</html>\n");
}

// The order is needed: the place is checked before anything is changed, and the folder is made
// ready before Drawing builds the pictures and rows that use it. A throw from the first step
// leaves an earlier page and its files as they were; the page file itself is replaced only in
// finish.
MigrationPageWriter::MigrationPageWriter(const QString& pagePath)
{
    checkPagePlace(pagePath);
    preparePageFolder(pageFilesFolderOf(pagePath));
    m_drawing = std::make_unique<Drawing>(pagePath);
}

// Defined here because Drawing is a complete type only in this source, and the unique_ptr needs
// that to delete it.
MigrationPageWriter::~MigrationPageWriter() = default;

void MigrationPageWriter::add(const FileRecord& file)
{
    // The columns chosen below feed both the folder table and the page's own totals, so that the
    // two agree on which decks are clean and which have losses.
    Drawing& d = *m_drawing;
    const QString status = rowStatus(file);
    // Held to 16 bits: 70000 warnings are passed on as 65535.
    const int warnings = int(std::min<qsizetype>(file.outcome.warnings.size(), 0xFFFF));
    // Decks are sorted into columns by comparing ranks, not status names, because warnings matter
    // too: a deck converted with two warnings keeps the status "converted" but is counted in
    // DecksWithLosses.
    const int rank = outcomeRank(status, warnings > 0);
    QList<int> columns = {AllDecks};
    if (rank == outcomeRank(QStringLiteral("converted"), false))
        columns.append(CleanDecks);
    if (rank == outcomeRank(QStringLiteral("converted-with-losses"), false) ||
        rank == outcomeRank(QStringLiteral("converted"), true))
        columns.append(DecksWithLosses);
    if (status == QLatin1String("failed"))
        columns.append(FailedDecks);
    // One bit for each kind of warning the deck has. The third kind met gets bit 2, so it adds 4
    // to the mask and counts in column 6.
    quint32 mask = 0;
    for (const QString& kind : warningKinds(file)) {
        qsizetype bit = d.kinds.indexOf(kind);
        // Once MostFilteredKinds kinds are known, a new one gets no bit, column or filter, though
        // its deck still counts among those with warnings. That limit must not exceed 32, the
        // width of the mask.
        if (bit < 0 && d.kinds.size() < MostFilteredKinds) {
            bit = d.kinds.size();
            d.kinds.append(kind);
        }
        if (bit >= 0) {
            mask |= quint32(1) << bit;
            columns.append(FirstKindColumn + int(bit));
            ++d.kindDecks[kind];
        }
    }
    // Every deck is counted under exactly one status, so the totals line adds up to the number of
    // decks.
    ++d.byStatus[status];
    d.withLosses += columns.contains(DecksWithLosses) ? 1 : 0;
    d.warned += warnings > 0 ? 1 : 0;
    d.clean += columns.contains(CleanDecks) ? 1 : 0;
    // The key only says in which order the folder was met. Its place in the drawn tree is not
    // known until finish, which hands rows the list that turns one into the other.
    const int folderKey = d.folders.count(QFileInfo(file.source).path(), columns);
    // The number is raised here, once a deck, so the first row is 1 and the final value is the
    // count shown on the page.
    d.rows.add(pageRow(file, ++d.number, d.pageFolder, d.pictures),
               QFileInfo(file.source).fileName(), rank, mask, warnings, folderKey);
}

void MigrationPageWriter::add(const RunSummary& summary)
{
    m_drawing->summaries.append(summary);
}

void MigrationPageWriter::leaveOut(const QString& line)
{
    if (++m_drawing->leftOutCount <= MostLeftOutNamed)
        m_drawing->leftOut.append(line);
}

void MigrationPageWriter::finish()
{
    Drawing& d = *m_drawing;
    QJsonArray folders;
    // Must follow the last add and precede the rows: they carry folder keys, and places gives the
    // tree position for each key, places[key].
    const QList<int> places = d.folders.tree(d.pageFolder, folders);
    d.rows.write(places);
    // The kinds go out in the order of their bits, so that a bit of a row's mask can be matched to
    // its name by position.
    writePageFile(QDir(d.folder).filePath(QStringLiteral("folders.js")),
                  "tallowmere.tree=" +
                      QJsonDocument(QJsonObject{{QStringLiteral("folders"), folders},
                                                {QStringLiteral("kinds"),
                                                 QJsonArray::fromStringList(d.kinds)}})
                          .toJson(QJsonDocument::Compact) +
                      ";\n");
    // QSaveFile writes to a temporary file and renames it over the page on commit, so a failed
    // write leaves the earlier page whole. It comes after the data files, so that a new page is
    // not put in place before them.
    QSaveFile file(d.pagePath);
    const QByteArray bytes = d.page().toUtf8();
    // A short write counts as a failure too; without commit the temporary file is thrown away.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("the page cannot be written: ") + d.pagePath +
                      QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
}

void writeMigrationPage(const RunRecord& record, const QString& pagePath)
{
    // The place is claimed before any record is added, so a refused path throws at once. The order
    // of the files matters, as it sets the row numbers and which kinds of warning get the first
    // bits; lines and summaries may come at any point before finish.
    MigrationPageWriter page(pagePath);
    for (const QString& line : record.leftOut)
        page.leaveOut(line);
    for (const RunSummary& summary : record.summaries)
        page.add(summary);
    for (const FileRecord& file : record.files)
        page.add(file);
    page.finish();
}

void writeMigrationPageOfReports(const QStringList& reports, const QString& pagePath,
                                 const std::function<void(const QString&)>& leftOut)
{
    // Built ahead of the reading, so a page that cannot go there is refused before the reports are
    // opened. Records are added as they are read, and no list of them is gathered here.
    MigrationPageWriter page(pagePath);
    readReports(reports, {[&](FileRecord&& file) { page.add(file); },
                          [&](RunSummary&& summary) { page.add(summary); },
                          [&](const QString& line) {
                              // The callback is optional, and calling an empty std::function
                              // throws. The line goes onto the page either way.
                              if (leftOut)
                                  leftOut(line);
                              page.leaveOut(line);
                          }});
    page.finish();
}

void checkPagePlace(const QString& pagePath)
{
    // Looks without changing anything, so it can be asked well before a page is drawn; the writer
    // asks it again for itself. A folder that is not there yet is accepted, and one that is there
    // must carry the mark.
    checkPagePath(pagePath);
    const QString folder = pageFilesFolderOf(pagePath);
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()) ||
        (info.isDir() &&
         !QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(FolderMark)))))
        throw folderFailure(folder, QStringLiteral(" is there and is not a folder of ours"));
}

QString pageFilesFolderOf(const QString& pagePath)
{
    // "out/run.html" gives "out/run_files", and a path with another ending keeps it: "run.htm"
    // gives "run.htm_files". The check, the preparing and the drawing all take the folder from
    // here, so they cannot disagree about it.
    QString base = pagePath;
    if (base.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        base.chop(5);
    return base + QStringLiteral("_files");
}

} // namespace tallowmere

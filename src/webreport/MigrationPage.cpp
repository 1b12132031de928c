#include "MigrationPage.h"

#include "DeckThumbnail.h"
#include "Failure.h"
#include "Html.h"
#include "PageAssets.h"
#include "ReadBudget.h"
#include "ReportLine.h"
#include "ShownSlide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <cstring>

namespace tallowmere {

namespace {

// What marks a page and a picture folder as ours, so that a later page may replace them.
constexpr const char* Generator = "<meta name=\"generator\" content=\"Tallowmere migration page\">";
constexpr const char* PictureFolderMark = ".pictures-of-a-migration-page";

// A path as a link relative to the page's folder, so that the page works where the tree moves
// with it.
QString relativeLink(const QDir& pageFolder, const QString& path)
{
    return QString::fromLatin1(
        QUrl::toPercentEncoding(pageFolder.relativeFilePath(path), QByteArrayLiteral("/")));
}

// The outcome of a row: its report status, or "converted-with-losses" where strict mode marked
// its warnings.
QString rowStatus(const FileRecord& file)
{
    const QString status = file.status();
    if (status == QLatin1String("converted") && !file.losses.isEmpty())
        return QStringLiteral("converted-with-losses");
    return status;
}

// How "sort by outcome" orders rows: what needs acting on first.
int outcomeRank(const QString& status, bool warned)
{
    static const QStringList order = {
        QStringLiteral("failed"),     QStringLiteral("converted-with-losses"),
        QStringLiteral("warned"),     QStringLiteral("converted"),
        QStringLiteral("up-to-date"), QStringLiteral("to-convert"),
        QStringLiteral("skipped"),    QStringLiteral("not-done")};
    const qsizetype rank = order.indexOf(
        status == QLatin1String("converted") && warned ? QStringLiteral("warned") : status);
    return rank < 0 ? int(order.size()) : int(rank);
}

QString outcomeText(const QString& status, bool warned)
{
    static const QMap<QString, QString> texts = {
        {QStringLiteral("failed"), QStringLiteral("Failed")},
        {QStringLiteral("converted-with-losses"), QStringLiteral("Converted with losses")},
        {QStringLiteral("converted"), QStringLiteral("Converted")},
        {QStringLiteral("up-to-date"), QStringLiteral("Up to date")},
        {QStringLiteral("to-convert"), QStringLiteral("To convert")},
        {QStringLiteral("skipped"), QStringLiteral("Skipped")},
        {QStringLiteral("not-done"), QStringLiteral("Not converted")}};
    if (status == QLatin1String("converted") && warned)
        return QStringLiteral("Converted with warnings");
    return texts.value(status, status);
}

// A warning's text with its slides, unless the text names them already.
QString withSlides(const QString& text, const QList<int>& slides)
{
    if (slides.isEmpty() || text.contains(QLatin1String("slide"), Qt::CaseInsensitive))
        return text;
    QStringList numbers;
    for (const int slide : slides)
        numbers.append(QString::number(slide));
    return text + (slides.size() == 1 ? QStringLiteral(" (slide ") : QStringLiteral(" (slides ")) +
           numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// What the source held against what the result holds, a line for each count.
Html receiptTable(const FileOutcome& outcome)
{
    if (!outcome.resultReceipt)
        return {};
    // Each count as the table calls it: the slides, then the counts on them.
    const auto counts = [](const ContentReceipt& receipt) {
        const SlideReceipt total = receiptTotals(receipt);
        return QList<qint64>{receipt.slides.size(), total.shapes,          total.pictures,
                             total.charts,          total.tables,          total.objects,
                             total.media,           total.linesOnlyCounted};
    };
    static const char* const labels[] = {"slides", "shapes",  "pictures", "charts",
                                         "tables", "objects", "media",    "lines of text"};
    const QList<qint64> had = outcome.sourceReceipt ? counts(*outcome.sourceReceipt)
                                                    : QList<qint64>(std::size(labels), -1);
    const QList<qint64> has = counts(*outcome.resultReceipt);
    Html rows =
        Html::element("tr", Html::element("th") + Html::element("th", QStringLiteral("source")) +
                                Html::element("th", QStringLiteral("result")));
    for (qsizetype count = 0; count < has.size(); ++count) {
        const QString label = QString::fromLatin1(labels[count]);
        if (had[count] <= 0 && has[count] == 0)
            continue;
        // A count that differs is marked; whether it is a loss the warnings say (a picture used
        // as a fill is no shape of its own in the result, say).
        const bool differs = had[count] >= 0 && had[count] != has[count];
        rows += Html::element(
            "tr",
            differs ? Html::Attributes{{"class", QStringLiteral("differs")}} : Html::Attributes{},
            Html::element("td", label) +
                Html::element("td",
                              had[count] < 0 ? QStringLiteral("?") : QString::number(had[count])) +
                Html::element("td", QString::number(has[count])));
    }
    return Html::element("table", {{"class", QStringLiteral("receipt")}}, rows);
}

// Writes one of the page's pictures into its folder; its address from the page.
QString writePicture(const QString& folder, const QString& file, const QByteArray& bytes)
{
    QFile out(QDir(folder).filePath(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("the page's picture cannot be written: ") + out.fileName() +
                      QStringLiteral(" (") + out.errorString() + QLatin1Char(')'));
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).fileName())) +
           QLatin1Char('/') + file;
}

// The slides the record shows side by side, as read and as stored (the part that changed
// framed), each picture a link to itself at full size; nothing when it shows none.
Html shownSlides(const FileOutcome& outcome, const QString& folder, const QString& name)
{
    const QList<ShownSlide>& slides = outcome.slidesShown;
    if (slides.isEmpty())
        return {};
    // A deck may name more slides than are shown: the page says how many.
    QSet<int> named;
    for (const MigrationWarning& warning : outcome.warnings)
        for (const int slide : warning.slides)
            named.insert(slide);
    const QString summary =
        (slides.size() == 1
             ? QStringLiteral("Slide %1 as read and as stored").arg(slides.first().slide)
             : QStringLiteral("%1 slides as read and as stored").arg(slides.size())) +
        (named.size() > slides.size()
             ? QStringLiteral(" (%1 of the %2 slides named)").arg(slides.size()).arg(named.size())
             : QString());
    Html figures = Html::element("summary", summary);
    for (const ShownSlide& slide : slides) {
        const QString number = QString::number(slide.slide);
        const auto picture = [&](const char* side, const QByteArray& bytes) {
            const QString address =
                writePicture(folder,
                             name + QStringLiteral("-slide") + number + QLatin1Char('-') +
                                 QLatin1String(side) + QStringLiteral(".jpg"),
                             bytes);
            return Html::element(
                "a", {{"href", address}},
                Html::element("img", {{"loading", QStringLiteral("lazy")},
                                      {"src", address},
                                      {"class", QLatin1String(side)},
                                      {"alt", QStringLiteral("slide ") + number +
                                                  (std::strcmp(side, "read") == 0
                                                       ? QStringLiteral(" as read")
                                                       : QStringLiteral(" as stored"))}}));
        };
        figures +=
            Html::element("figure", {{"data-slide", number}},
                          Html::element("figcaption", QStringLiteral("Slide ") + number +
                                                          QStringLiteral(": as read | as stored")) +
                              picture("read", slide.asRead) + picture("stored", slide.asStored));
    }
    return Html::element("details", {{"class", QStringLiteral("shown")}, {"open", QString()}},
                         figures);
}

// A picture the deck carries, written into the page's folder of pictures, as the page shows
// it; where there is none, a mark that the page's styles say in words (kept short: a page of
// ten thousand decks says it ten thousand times). A picture the run drew (of the deck's own
// metafile, of a result without a preview) is shown first, then the picture the run read from
// the file (carried), and only where the run read none the file is read now.
Html pictureCell(const QString& deck, const QString& folder, const QString& name,
                 const QString& which, const QString& missing, const QByteArray& drawn,
                 const std::optional<std::optional<Thumbnail>>& carried)
{
    const auto image = [&](const QString& file, const QByteArray& bytes) {
        return Html::element("img", {{"loading", QStringLiteral("lazy")},
                                     {"src", writePicture(folder, file, bytes)},
                                     {"alt", which}});
    };
    if (!drawn.isEmpty())
        return image(
            name + (drawn.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg")),
            drawn);
    std::optional<Thumbnail> picture = carried.value_or(std::nullopt);
    if (!carried && !deck.isEmpty()) {
        try {
            // A deck's picture is small: a deck that would have the look read or keep far more,
            // or take long, has none to show.
            ReadBudget budget({}, std::chrono::seconds(20));
            budget.setLimits(qint64(256) << 20, qint64(64) << 20);
            picture = deckThumbnail(deck, budget);
        } catch (const std::exception&) {
            // A damaged or endless deck has no picture to show.
        }
    }
    if (!picture)
        return Html::element("i", {{"class", missing}});
    if (picture->bytes.isEmpty())
        return Html::element("i", QStringLiteral("its picture is ") + picture->unshown +
                                      QStringLiteral(", which a browser cannot show"));
    return image(name + QLatin1Char('.') + picture->suffix, picture->bytes);
}

// Makes the folder of pictures afresh: ours, or new.
void preparePictureFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        throw Failure(QStringLiteral("the page's pictures cannot be written: ") + folder +
                      QStringLiteral(" is there and is not a folder of ours"));
    QDir dir(folder);
    if (info.exists()) {
        if (!QFileInfo::exists(dir.filePath(QString::fromLatin1(PictureFolderMark))))
            throw Failure(QStringLiteral("the page's pictures cannot be written: ") + folder +
                          QStringLiteral(" is there and is not a folder of ours"));
        // Only the pictures an earlier page put there go.
        for (const QFileInfo& old : dir.entryInfoList(
                 {QStringLiteral("*-source.*"), QStringLiteral("*-result.*"),
                  QStringLiteral("*-slide*-read.jpg"), QStringLiteral("*-slide*-stored.jpg")},
                 QDir::Files))
            if (!old.isSymLink())
                QFile::remove(old.filePath());
    } else if (!QDir().mkpath(folder)) {
        throw Failure(QStringLiteral("the page's pictures cannot be written: ") + folder);
    }
    QFile mark(dir.filePath(QString::fromLatin1(PictureFolderMark)));
    if (!mark.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("the page's pictures cannot be written: ") + folder);
}

// Refuses a file at the page's path that is not a page of ours.
void checkPagePath(const QString& pagePath)
{
    const QFileInfo info(pagePath);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile existing(pagePath);
    if (info.isSymLink() || !info.isFile() || !existing.open(QIODevice::ReadOnly) ||
        (info.size() > 0 && !existing.read(4096).contains(Generator)))
        throw Failure(QStringLiteral("the page would write over a file that is not a page of "
                                     "ours: ") +
                      pagePath);
}

// The report lines that were left out, named, where there are any.
Html leftOutList(const RunRecord& record)
{
    if (record.leftOut.isEmpty())
        return {};
    Html items;
    for (const QString& line : record.leftOut)
        items += Html::element("li", line);
    return Html::element("div", {{"class", QStringLiteral("left-out")}},
                         Html::element("p", QStringLiteral("Report lines left out:")) +
                             Html::element("ul", items));
}

Html factsList(const RunRecord& record)
{
    QStringList commands;
    QStringList programs;
    QStringList offices;
    QDateTime finished;
    double seconds = 0;
    for (const RunSummary& summary : record.summaries) {
        const auto note = [&](QStringList& list, const QString& value) {
            if (!value.isEmpty() && !list.contains(value))
                list.append(value);
        };
        note(commands, summary.facts.command);
        note(programs, summary.facts.program);
        note(offices, summary.facts.office);
        seconds += summary.seconds;
        if (summary.finished.isValid() && (!finished.isValid() || summary.finished > finished))
            finished = summary.finished;
    }
    // One value a line.
    const auto item = [](const QString& term, const QStringList& values) {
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

// What the rows came to, for the totals and the filters.
struct PageCounts
{
    QMap<QString, int> byStatus;
    QMap<QString, int> byKind; // decks with warnings of each kind
    int warned = 0;
    int clean = 0;

    // "8 converted, 1 failed".
    QString totals() const
    {
        QStringList parts;
        for (auto status = byStatus.cbegin(); status != byStatus.cend(); ++status)
            parts.append(QString::number(status.value()) + QLatin1Char(' ') +
                         outcomeText(status.key(), false).toLower());
        return parts.join(QStringLiteral(", "));
    }
};

// What happened to a source: the reason of a failure or a skip, then its warnings.
Html whatHappened(const FileRecord& file, QStringList& kinds)
{
    Html what;
    const QString error = file.outcome.error + file.reason;
    if (!error.isEmpty())
        what += Html::element("p", error);
    if (file.outcome.warnings.isEmpty())
        return what;
    Html items;
    for (const MigrationWarning& warning : file.outcome.warnings) {
        if (!kinds.contains(warning.kind))
            kinds.append(warning.kind);
        items += Html::element("li", withSlides(warning.text, warning.slides));
    }
    return what + Html::element("ul", items);
}

// The source's name linked to it, its folder, and its result linked to it.
Html nameCell(const FileRecord& file, bool made, const QDir& pageFolder)
{
    const QString& source = file.source;
    const QString& output = file.output;
    const QString& bytes = file.sourceBytes;
    Html cell = Html::element("a", {{"href", relativeLink(pageFolder, source)}},
                              QFileInfo(source).fileName()) +
                Html::element("div", {{"class", QStringLiteral("folder")}},
                              bytes.isEmpty() ? QFileInfo(source).path() : bytes);
    if (made && !output.isEmpty())
        cell += Html::text(QStringLiteral("\u2192 ")) +
                Html::element("a", {{"href", relativeLink(pageFolder, output)}},
                              QFileInfo(output).fileName());
    return cell;
}

// The table row of a source (the index-th), counted in the counts.
Html pageRow(const FileRecord& file, int index, const QDir& pageFolder, const QString& pictures,
             PageCounts& counts)
{
    const QString status = rowStatus(file);
    const qsizetype warnings = file.outcome.warnings.size();
    QStringList kinds;
    const Html what =
        whatHappened(file, kinds) + shownSlides(file.outcome, pictures, QString::number(index));
    ++counts.byStatus[status];
    for (const QString& kind : std::as_const(kinds))
        ++counts.byKind[kind];
    counts.warned += warnings > 0 ? 1 : 0;
    counts.clean += status == QLatin1String("converted") && warnings == 0 ? 1 : 0;

    const bool made =
        status.startsWith(QLatin1String("converted")) || status == QLatin1String("up-to-date");
    Html pictureCells;
    if (made) {
        const QString prefix = QString::number(index);
        // What the run read of each picture, where it read them.
        const std::optional<FileOutcome::CarriedPictures>& carried = file.outcome.carriedPictures;
        const auto read = [&](const std::optional<Thumbnail>& picture) {
            return carried ? std::optional<std::optional<Thumbnail>>(std::in_place, picture)
                           : std::nullopt;
        };
        pictureCells =
            pictureCell(file.source, pictures, prefix + QStringLiteral("-source"),
                        QStringLiteral("source"), QStringLiteral("ns"), file.outcome.sourcePicture,
                        read(carried ? carried->deck : std::nullopt)) +
            pictureCell(file.output, pictures, prefix + QStringLiteral("-result"),
                        QStringLiteral("result"), QStringLiteral("np"), file.outcome.resultPicture,
                        read(carried ? carried->result : std::nullopt));
    }
    Html::Attributes attributes = {
        {"data-status", status},
        {"data-warnings", QString::number(warnings)},
        {"data-rank", QString::number(outcomeRank(status, warnings > 0))}};
    if (!kinds.isEmpty())
        attributes +=
            {{"data-kinds", kinds.join(QLatin1Char(' '))}, {"class", QStringLiteral("warned")}};
    return Html::element("tr", attributes,
                         Html::element("td", nameCell(file, made, pageFolder)) +
                             Html::element("td", outcomeText(status, warnings > 0)) +
                             Html::element("td", what) +
                             Html::element("td", receiptTable(file.outcome)) +
                             Html::element("td", pictureCells)) +
           Html::ours("\n");
}

// The filters, each with the number of rows it shows.
Html filterLinks(const PageCounts& counts, int all)
{
    Html links;
    const auto filter = [&](const QString& key, const QString& label, int count) {
        links +=
            Html::element("a", {{"href", QLatin1Char('#') + key}},
                          label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
    };
    filter(QStringLiteral("all"), QStringLiteral("All"), all);
    filter(QStringLiteral("failed"), QStringLiteral("Failed"),
           counts.byStatus.value(QStringLiteral("failed")));
    filter(QStringLiteral("warnings"), QStringLiteral("With warnings"), counts.warned);
    filter(QStringLiteral("clean"), QStringLiteral("Clean"), counts.clean);
    for (const QString& status :
         {QStringLiteral("converted-with-losses"), QStringLiteral("up-to-date"),
          QStringLiteral("skipped"), QStringLiteral("not-done")})
        if (counts.byStatus.value(status) > 0)
            filter(status, outcomeText(status, false), counts.byStatus.value(status));
    for (auto kind = counts.byKind.cbegin(); kind != counts.byKind.cend(); ++kind)
        filter(QStringLiteral("kind-") + kind.key(), kind.key(), kind.value());
    return Html::element(
        "nav", {{"class", QStringLiteral("filters")}, {"aria-label", QStringLiteral("Show")}},
        links);
}

} // namespace

void checkPagePlace(const QString& pagePath)
{
    checkPagePath(pagePath);
    const QString folder = pictureFolderOf(pagePath);
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()) ||
        (info.isDir() &&
         !QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(PictureFolderMark)))))
        throw Failure(QStringLiteral("the page's pictures cannot be written: ") + folder +
                      QStringLiteral(" is there and is not a folder of ours"));
}

QString pictureFolderOf(const QString& pagePath)
{
    QString base = pagePath;
    if (base.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        base.chop(5);
    return base + QStringLiteral("_files");
}

RunRecord readReportLines(const QStringList& reports)
{
    RunRecord record;
    for (const QString& report : reports) {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("the report cannot be read: ") + report +
                          QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        for (qint64 number = 1; !file.atEnd(); ++number) {
            const QByteArray line = file.readLine();
            if (line.trimmed().isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            const QJsonObject object = document.object();
            if (!document.isObject()) {
                record.leftOut.append(
                    QStringLiteral("%1, line %2: no JSON object").arg(report).arg(number));
            } else if (isSummaryLine(object)) {
                record.summaries.append(runSummaryOf(object));
            } else if (std::optional<FileRecord> source = fileRecordOf(object)) {
                record.files.append(std::move(*source));
            } else {
                record.leftOut.append(
                    QStringLiteral("%1, line %2: no record of a source").arg(report).arg(number));
            }
        }
    }
    return record;
}

void writeMigrationPage(const RunRecord& record, const QString& pagePath)
{
    checkPagePlace(pagePath);
    const QString pictures = pictureFolderOf(pagePath);
    preparePictureFolder(pictures);
    const QDir pageFolder = QFileInfo(pagePath).absoluteDir();

    PageCounts counts;
    Html rows = Html::ours("\n");
    int index = 0;
    for (const FileRecord& file : record.files)
        rows += pageRow(file, ++index, pageFolder, pictures, counts);

    const auto sortable = [](const char* key, const QString& label) {
        return Html::element("th", {{"data-sort", QString::fromLatin1(key)}},
                             Html::element("button", {{"type", QStringLiteral("button")}}, label));
    };
    const Html header = Html::element(
        "thead",
        Html::element("tr",
                      sortable("name", QStringLiteral("Deck")) +
                          sortable("outcome", QStringLiteral("Outcome")) +
                          sortable("warnings", QStringLiteral("What happened")) +
                          Html::element("th", QStringLiteral("Content (source, result)")) +
                          Html::element("th", QStringLiteral("First slide (source, result)"))));
    const Html body =
        Html::element("h1", QStringLiteral("Migration report")) +
        Html::element("p", {{"class", QStringLiteral("totals")}},
                      QString::number(record.files.size()) + QStringLiteral(" decks: ") +
                          counts.totals()) +
        leftOutList(record) + factsList(record) + filterLinks(counts, int(record.files.size())) +
        Html::element("table", {{"class", QStringLiteral("migration")}},
                      header + Html::element("tbody", {{"id", QStringLiteral("rows")}}, rows)) +
        Html::element("script", Html::ours(page_assets::Script));
    // The head is the page's own: its generator mark (how a later page knows it may replace
    // this one) and its styles.
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n") +
        QString::fromLatin1(Generator) +
        QStringLiteral("\n<meta name=\"viewport\" content=\"width=device-width\">"
                       "<title>Migration report</title>") +
        Html::element("style", Html::ours(page_assets::Style)).markup() +
        QStringLiteral("</head>") + Html::element("body", body).markup() +
        QStringLiteral("</html>\n");

    QSaveFile file(pagePath);
    const QByteArray bytes = page.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("the page cannot be written: ") + pagePath +
                      QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
}

} // namespace tallowmere

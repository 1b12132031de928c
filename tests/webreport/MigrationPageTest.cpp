// The migration page drawn from report lines, and the pictures of first slides that decks carry.
#include "MigrationPage.h"

#include "DeckThumbnail.h"
#include "Failure.h"
#include "FileBytes.h"
#include "Html.h"
#include "PackageFiles.h"
#include "PageMarkup.h"
#include "PagePictures.h"
#include "ReportFiles.h"
#include "ReportLine.h"
#include "ShownSlide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

const QByteArray Jpeg("\xFF\xD8\xFF\xE0 a picture", 14);
const QByteArray Png("\x89PNG\r\n\x1A\n a picture", 18);

// A summary information stream whose first section holds a thumbnail of the clipboard format.
QByteArray summaryWithThumbnail(quint32 format, const QByteArray& data)
{
    QByteArray stream(28, '\0');
    stream[0] = '\xFE';
    stream[1] = '\xFF';
    stream.append(QByteArray(16, '\x01')); // the section's format identifier
    appendLongWord(stream, 48);            // where the section begins
    QByteArray section;
    QByteArray value;
    appendLongWord(value, 0x47); // clipboard data
    appendLongWord(value, quint32(8 + data.size()));
    appendLongWord(value, 0xFFFFFFFF); // a Windows clipboard format
    appendLongWord(value, format);
    value.append(data);
    appendLongWord(section, quint32(16 + value.size()));
    appendLongWord(section, 1);
    appendLongWord(section, 0x11); // the thumbnail
    appendLongWord(section, 16);
    return stream + section + value;
}

// A device-independent bitmap of 2 x 1 pixels, 24 bits each.
QByteArray bitmap()
{
    QByteArray header;
    appendLongWord(header, 40);
    appendLongWord(header, 2);
    appendLongWord(header, 1);
    appendWord(header, 1);
    appendWord(header, 24);
    header.append(QByteArray(24, '\0'));
    return header + QByteArray(8, '\x7F');
}

std::optional<Thumbnail> thumbnailOf(const QString& path)
{
    ReadBudget budget;
    return deckThumbnail(path, budget);
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The rows a page's script draws, in the page's order.
QJsonArray rowsOf(const QString& page)
{
    return test::pageParts(pageFilesFolderOf(page), QStringLiteral("rows")).value_or(QJsonArray());
}

QJsonObject firstRow(const QString& page)
{
    return rowsOf(page).first().toObject();
}

// The first slide's picture of source (0) or result (1) in a row: its address, or its mark.
QString pictureOf(const QJsonObject& row, int which)
{
    const QJsonObject cell = row.value(QStringLiteral("p")).toArray().at(which).toObject();
    return cell.contains(QStringLiteral("a")) ? cell.value(QStringLiteral("a")).toString()
           : cell.contains(QStringLiteral("u"))
               ? cell.value(QStringLiteral("u")).toString()
               : QStringLiteral("mark ") + cell.value(QStringLiteral("m")).toString();
}

QJsonObject fileLine(const QString& source, const QString& output, const QString& status)
{
    return {{QStringLiteral("source"), source},
            {QStringLiteral("output"), output},
            {QStringLiteral("status"), status}};
}

} // namespace

TEST(DeckThumbnail, TheFirstSlideADeckCarriesInAFormABrowserShows)
{
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* suffix;       // nullptr: none; empty: one no browser shows, said
        QByteArray metafile = {}; // its bytes, for an office to draw
    } cases[] = {
        {"office.pptx",
         test::zipArchive({{"ppt/presentation.xml", "<p/>"}, {"docProps/thumbnail.jpeg", Jpeg}}),
         "jpg"},
        {"plain.pptx", test::zipArchive({{"ppt/presentation.xml", "<p/>"}}), nullptr},
        {"metafile.pptx", test::zipArchive({{"docProps/thumbnail.wmf", "\xD7\xCD\xC6\x9A"}}), "",
         "\xD7\xCD\xC6\x9A"},
        {"not-a-picture.pptx", test::zipArchive({{"docProps/thumbnail.jpeg", "text"}}), nullptr},
        {"result.odp",
         test::zipArchive({{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                           {"Thumbnails/thumbnail.png", Png}}),
         "png"},
        {"bitmap.ppt",
         test::compoundFile(
             {{QStringLiteral("\x05SummaryInformation"), summaryWithThumbnail(8, bitmap())},
              {QStringLiteral("PowerPoint Document"), QByteArray(600, '\0')}}),
         "bmp"},
        // A metafile after its clipboard header (mapping mode, extent); an enhanced one whole.
        {"metafile.ppt",
         test::compoundFile({{QStringLiteral("\x05SummaryInformation"),
                              summaryWithThumbnail(3, QByteArray(8, 'h') + QByteArray(72, 'm'))},
                             {QStringLiteral("PowerPoint Document"), QByteArray(600, '\0')}}),
         "", QByteArray(72, 'm')},
        {"enhanced.ppt",
         test::compoundFile({{QStringLiteral("\x05SummaryInformation"),
                              summaryWithThumbnail(14, QByteArray(80, 'e'))},
                             {QStringLiteral("PowerPoint Document"), QByteArray(600, '\0')}}),
         "", QByteArray(80, 'e')},
        {"cut.ppt",
         test::compoundFile({{QStringLiteral("\x05SummaryInformation"),
                              summaryWithThumbnail(8, bitmap()).left(90)},
                             {QStringLiteral("PowerPoint Document"), QByteArray(600, '\0')}}),
         nullptr},
        {"none.ppt", test::compoundFile({QStringLiteral("PowerPoint Document")}), nullptr},
        {"text.ppt", "just text", nullptr},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(path, c.bytes);
        const std::optional<Thumbnail> found = thumbnailOf(path);
        ASSERT_EQ(found.has_value(), c.suffix != nullptr) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(found->suffix, QString::fromLatin1(c.suffix)) << c.name;
        EXPECT_EQ(found->unshown.isEmpty(), *c.suffix != '\0') << c.name;
        EXPECT_EQ(found->bytes.isEmpty(), *c.suffix == '\0') << c.name;
        EXPECT_EQ(found->metafile, c.metafile) << c.name;
        if (found->suffix == QLatin1String("bmp")) {
            // A BMP file: its header, then the bitmap as it came, pixels after header and no
            // palette.
            EXPECT_TRUE(found->bytes.startsWith("BM"));
            EXPECT_EQ(longWord(found->bytes, 2), quint32(found->bytes.size()));
            EXPECT_EQ(longWord(found->bytes, 10), 54U);
            EXPECT_EQ(found->bytes.mid(14), bitmap());
        }
    }

    // The page says what a picture no browser shows is, never that the deck has none.
    QList<QJsonObject> lines;
    lines.append(fileLine(dir.filePath(QStringLiteral("metafile.ppt")),
                          dir.filePath(QStringLiteral("metafile.odp")),
                          QStringLiteral("converted")));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_EQ(pictureOf(firstRow(page), 0),
              QStringLiteral("its picture is a Windows metafile, which a browser cannot show"));
    // Where the run had the office draw it, the drawing is shown instead.
    lines.first().insert(QStringLiteral("source-picture"), QString::fromLatin1(Png.toBase64()));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_EQ(pictureOf(firstRow(page), 0), QStringLiteral("page_files/1-source.png"));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-source.png"))), Png);
    // The slides the warnings name, side by side as read and as stored; how many of them, where
    // the line shows fewer than are named.
    lines.first().insert(
        QStringLiteral("warnings"),
        QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("looks-different")},
                               {QStringLiteral("text"), QStringLiteral("changed")},
                               {QStringLiteral("slides"), QJsonArray{2, 5, 9}}}});
    lines.first().insert(QStringLiteral("slides-shown"),
                         shownSlidesJson({{2, Jpeg, Jpeg + "stored"}, {5, Jpeg, Jpeg}}));
    writeMigrationPage(runRecordOf(lines), page);
    const QJsonObject shown = firstRow(page).value(QStringLiteral("v")).toObject();
    EXPECT_EQ(shown.value(QStringLiteral("t")).toString(),
              QStringLiteral("2 slides as read and as stored (2 of the 3 slides named)"));
    EXPECT_EQ(shown.value(QStringLiteral("f")).toArray(),
              QJsonArray({QJsonArray{2, QStringLiteral("page_files/1-slide2-read.jpg"),
                                     QStringLiteral("page_files/1-slide2-stored.jpg")},
                          QJsonArray{5, QStringLiteral("page_files/1-slide5-read.jpg"),
                                     QStringLiteral("page_files/1-slide5-stored.jpg")}}));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-slide2-stored.jpg"))),
              Jpeg + "stored");
    EXPECT_TRUE(test::onlyOwnElements(readText(page)));
    // Drawn again without them, the page leaves none of the earlier pictures behind, nor the
    // rows a page stopped while it was drawn kept.
    test::writeFile(dir.filePath(QStringLiteral("page_files/.rows-Ab12Cd")), "{}");
    lines.first().remove(QStringLiteral("slides-shown"));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("page_files")))
                  .entryList({QStringLiteral(".rows-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page_files/1-slide2-stored.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page_files/1-slide5-read.jpg"))));

    // A result without a preview image: the first slide as stored, where the run drew it.
    EXPECT_EQ(pictureOf(firstRow(page), 1), QStringLiteral("mark np"));
    lines.first().insert(QStringLiteral("result-picture"), QString::fromLatin1(Jpeg.toBase64()));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_EQ(pictureOf(firstRow(page), 1), QStringLiteral("page_files/1-result.jpg"));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-result.jpg"))), Jpeg);
}

TEST(MigrationPage, OddNamesAndCausesAreShownAsTextAndLinkedRelativeToThePage)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("talks")));
    const QString oddName = dir.filePath(QStringLiteral("talks/q3 \"final\" <draft> & more.pptx"));
    test::writeFile(oddName, test::zipArchive({{"docProps/thumbnail.jpeg", Jpeg}}));
    QList<QJsonObject> lines;
    QJsonObject converted = fileLine(oddName, dir.filePath(QStringLiteral("talks/q3.odp")),
                                     QStringLiteral("converted"));
    converted.insert(QStringLiteral("warnings"),
                     QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("fonts")},
                                            {QStringLiteral("text"), QStringLiteral("<b>Font</b>")},
                                            {QStringLiteral("slides"), QJsonArray{2, 5}}}});
    lines.append(converted);
    QJsonObject failed = fileLine(dir.filePath(QStringLiteral("talks/bad.ppt")), QString(),
                                  QStringLiteral("failed"));
    failed.insert(QStringLiteral("error"), QStringLiteral("<script>alert(1)</script>"));
    lines.append(failed);
    QJsonObject skipped = fileLine(dir.filePath(QStringLiteral("talks/\uFFFD.ppt")), QString(),
                                   QStringLiteral("skipped"));
    skipped.insert(QStringLiteral("reason"), QStringLiteral("a link to nothing"));
    skipped.insert(QStringLiteral("source-bytes"), QStringLiteral("talks/\\xFF.ppt"));
    lines.append(skipped);

    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage(runRecordOf(lines), page);
    const QString html = readText(page);
    EXPECT_TRUE(test::onlyOwnElements(html));
    // The texts are the rows' data, as they are: the page's script puts them in as text.
    const QJsonArray rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3);
    // Failures first, then the rest as they came.
    const QJsonObject bad = rows[0].toObject();
    EXPECT_EQ(bad.value(QStringLiteral("s")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(bad.value(QStringLiteral("e")).toString(),
              QStringLiteral("<script>alert(1)</script>"));
    const QJsonObject odd = rows[1].toObject();
    EXPECT_EQ(odd.value(QStringLiteral("n")).toString(),
              QStringLiteral("q3 \"final\" <draft> & more.pptx"));
    EXPECT_EQ(odd.value(QStringLiteral("i")).toArray(),
              QJsonArray{QStringLiteral("<b>Font</b> (slides 2, 5)")});
    EXPECT_EQ(odd.value(QStringLiteral("k")).toArray(), QJsonArray{QStringLiteral("fonts")});
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("b")).toString(),
              QStringLiteral("talks/\\xFF.ppt"));
    // Links are relative to the page: the result's path, and the sources' folder in the tree.
    EXPECT_EQ(odd.value(QStringLiteral("o")).toString(), QStringLiteral("talks/q3.odp"));
    const QJsonArray folders = test::pageData(pageFilesFolderOf(page), QStringLiteral("folders.js"))
                                   ->toObject()
                                   .value(QStringLiteral("folders"))
                                   .toArray();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].toObject().value(QStringLiteral("l")).toString(), QStringLiteral("talks"));
    // The source's picture is beside the page; the result has none to show.
    EXPECT_EQ(pictureOf(odd, 0), QStringLiteral("page_files/1-source.jpg"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("page_files/1-source.jpg"))));
    EXPECT_EQ(pictureOf(odd, 1), QStringLiteral("mark np"));
    EXPECT_TRUE(html.contains(QStringLiteral("no preview: converted with --no-preview")));
    // Nothing outside the page is asked for.
    EXPECT_FALSE(html.contains(QStringLiteral("http")));
    EXPECT_FALSE(html.contains(QStringLiteral("src=\"/")));

    // The same page again replaces its own page and pictures.
    EXPECT_NO_THROW(writeMigrationPage(runRecordOf(lines), page));
}

TEST(MigrationPage, ThePicturesTheRunReadAreShownWithoutReadingTheFilesAgain)
{
    QTemporaryDir dir;
    // The run read both pictures; the files are gone since.
    FileRecord read;
    read.source = dir.filePath(QStringLiteral("gone.pptx"));
    read.output = dir.filePath(QStringLiteral("gone.odp"));
    read.outcome.status = FileOutcome::Status::Converted;
    read.outcome.carriedPictures =
        FileOutcome::CarriedPictures{Thumbnail{Jpeg, QStringLiteral("jpg"), {}, {}},
                                     Thumbnail{Png, QStringLiteral("png"), {}, {}}};
    // The run read the deck and found no picture: the deck is not read again.
    FileRecord none = read;
    none.source = dir.filePath(QStringLiteral("pictured.pptx"));
    test::writeFile(none.source, test::zipArchive({{"docProps/thumbnail.jpeg", Jpeg}}));
    none.outcome.carriedPictures = FileOutcome::CarriedPictures{};
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage({{read, none}, {}, {}}, page);
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-source.jpg"))), Jpeg);
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-result.png"))), Png);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page_files/2-source.jpg"))));
    EXPECT_EQ(pictureOf(rowsOf(page)[1].toObject(), 0), QStringLiteral("mark ns"));
}

TEST(MigrationPage, WritesOverNothingThatIsNotItsOwn)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.html"));
    test::writeFile(notes, "<p>my notes</p>");
    EXPECT_THROW(writeMigrationPage({}, notes), Failure);
    EXPECT_EQ(readText(notes), QStringLiteral("<p>my notes</p>"));

    // A folder of the user's where the pictures would go.
    const QString page = dir.filePath(QStringLiteral("run.html"));
    QDir().mkpath(dir.filePath(QStringLiteral("run_files")));
    test::writeFile(dir.filePath(QStringLiteral("run_files/1-source.jpg")), "mine");
    EXPECT_THROW(checkPagePlace(page), Failure);
    EXPECT_THROW(writeMigrationPage({}, page), Failure);
    EXPECT_EQ(readText(dir.filePath(QStringLiteral("run_files/1-source.jpg"))),
              QStringLiteral("mine"));
    EXPECT_FALSE(QFile::exists(page));
}

TEST(MigrationPage, ListsFailuresThenLossesFirstAndCountsEachFolderOfTheTree)
{
    // More decks than a part of the rows holds, in folders at several depths.
    QTemporaryDir dir;
    const int decks = 1200;
    RunRecord record;
    for (int i = 0; i < decks; ++i) {
        FileRecord file;
        file.source = QStringLiteral("/archive/%1/deck %2.pptx")
                          .arg(i % 3 == 0 ? QStringLiteral("talks/2021") : QStringLiteral("sales"))
                          .arg(i);
        file.output = QStringLiteral("/out/deck %1.odp").arg(i);
        file.outcome.status =
            i % 100 == 7 ? FileOutcome::Status::Failed : FileOutcome::Status::Converted;
        if (i % 10 == 3)
            file.outcome.warnings = {{QStringLiteral("fonts"), QStringLiteral("a font")},
                                     {QStringLiteral("media"), QStringLiteral("a sound")}};
        record.files.append(file);
    }
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage(record, page);
    const QString folder = pageFilesFolderOf(page);

    // The rows in order: the 12 failures, then the 120 with losses, then the rest; within each,
    // by folder, then as they came.
    const QJsonArray rows = rowsOf(page);
    ASSERT_EQ(rows.size(), decks);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("rows-2.js"))));
    const QJsonObject index = test::pageData(folder, QStringLiteral("index.js"))->toObject();
    const QString ranks = index.value(QStringLiteral("ranks")).toString();
    EXPECT_EQ(ranks, QString(12, QLatin1Char('0')) + QString(120, QLatin1Char('2')) +
                         QString(decks - 132, QLatin1Char('3')));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("n")).toString(),
              QStringLiteral("deck 7.pptx")); // in /archive/sales, before /archive/talks/2021
    EXPECT_EQ(rows[12].toObject().value(QStringLiteral("k")).toArray(),
              QJsonArray({QStringLiteral("fonts"), QStringLiteral("media")}));
    // The names the search looks through, in the same order.
    const QJsonArray names = *test::pageParts(folder, QStringLiteral("names"));
    ASSERT_EQ(names.size(), decks);
    for (const int at : {0, 12, 700, decks - 1})
        EXPECT_EQ(names[at], rows[at].toObject().value(QStringLiteral("n"))) << at;

    // The folder tree, "/" and "talks" folded into one with their only folder, each folder's end
    // and counts: decks, converted without losses, with losses, failed, fonts, media.
    const QJsonObject tree = test::pageData(folder, QStringLiteral("folders.js"))->toObject();
    EXPECT_EQ(tree.value(QStringLiteral("kinds")).toArray(),
              QJsonArray({QStringLiteral("fonts"), QStringLiteral("media")}));
    const QJsonArray folders = tree.value(QStringLiteral("folders")).toArray();
    const auto folderAt = [&](int place) {
        const QJsonObject shown = folders[place].toObject();
        return QStringList{
            shown.value(QStringLiteral("n")).toString(),
            QString::number(shown.value(QStringLiteral("p")).toInt()),
            QString::number(shown.value(QStringLiteral("e")).toInt()),
            QString::fromUtf8(QJsonDocument(shown.value(QStringLiteral("c")).toArray())
                                  .toJson(QJsonDocument::Compact))};
    };
    ASSERT_EQ(folders.size(), 3);
    const auto expected = [](const char* name, const char* parent, const char* end,
                             const char* counts) {
        return QStringList{QString::fromLatin1(name), QString::fromLatin1(parent),
                           QString::fromLatin1(end), QString::fromLatin1(counts)};
    };
    EXPECT_EQ(folderAt(0), expected("/archive", "-1", "3", "[1200,1068,120,12,120,120]"));
    EXPECT_EQ(folderAt(1), expected("sales", "0", "2", "[800,712,80,8,80,80]"));
    EXPECT_EQ(folderAt(2), expected("talks/2021", "0", "3", "[400,356,40,4,40,40]"));
    // Each row's place in the tree, for the folder table's links to the list.
    const QJsonArray places = index.value(QStringLiteral("folders")).toArray();
    EXPECT_EQ(places[0].toInt(), 1);
    EXPECT_EQ(places[decks - 1].toInt(), 2);

    // Drawn from the record's report lines, read a line at a time, the same page.
    const QString report = dir.filePath(QStringLiteral("run.jsonl"));
    QByteArray lines;
    for (const QJsonObject& line : reportLinesOf(record))
        lines += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    test::writeFile(report, lines);
    const QString again = dir.filePath(QStringLiteral("again.html"));
    writeMigrationPageOfReports({report}, again);
    EXPECT_EQ(rowsOf(again), rows);
    EXPECT_EQ(test::readFile(QDir(pageFilesFolderOf(again)).filePath(QStringLiteral("index.js"))),
              test::readFile(QDir(folder).filePath(QStringLiteral("index.js"))));
}

TEST(MigrationPage, AReportsTextsMakeNoElementAndTakeNoOtherTextsPlace)
{
    // Every text of its lines holds HTML and placeholders ("%1"): the names, the warnings' kinds
    // and texts, the causes and the run's facts; two statuses no report gives.
    const QString report = QStringLiteral(TALLOWMERE_TEST_REPORTS "/markup.jsonl");
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage(readReportLines({report}), page);
    const QString html = readText(page);

    // Only the page's own elements: none of the report's.
    EXPECT_TRUE(test::onlyOwnElements(html));
    // Each text is where it belongs, as text: the kinds in the filters and the folder table's
    // head, the rest in the rows' data, which the page's script puts in as text.
    EXPECT_TRUE(
        html.contains(QStringLiteral("fonts&quot;&gt;&lt;svg onload=window.injected=1&gt;")));
    const QJsonArray rows = rowsOf(page);
    ASSERT_FALSE(rows.isEmpty());
    const QString data = QString::fromUtf8(QJsonDocument(rows).toJson());
    for (const char* text : {"x<br>y%1.pptx", "<script>window.injected=5</script>%3"})
        EXPECT_TRUE(data.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(html.contains(QStringLiteral("tallowmere x&lt;br&gt;y.pptx %1")));
    // A line whose status is none a report gives holds no record of a source: it is named and
    // left out, and nothing of it is drawn.
    for (const int line : {3, 4})
        EXPECT_TRUE(html.contains(
            QStringLiteral("markup.jsonl, line %1: no record of a source</li>").arg(line)))
            << line;
    EXPECT_FALSE(html.contains(QStringLiteral("injected=3")));
    EXPECT_FALSE(data.contains(QStringLiteral("injected=3")));
    EXPECT_FALSE(html.contains(QStringLiteral("&lt;b&gt;bold")));
    // A finishing time that is no time is none: the page gives when it was drawn.
    EXPECT_FALSE(html.contains(QStringLiteral("&lt;i&gt;%1&lt;/i&gt;")));
}

TEST(MigrationPage, AReportLineThatIsNoJsonIsNamedAndTheRestIsDrawn)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("share 1.jsonl"));
    test::writeFile(report, "{\"source\":\"/a/one.pptx\",\"status\":\"converted\"}\n"
                            "{\"source\":\"/a/two.pptx\",\"sta\n"
                            "\n"
                            "{\"source\":\"/a/three.pptx\",\"status\":\"failed\"}\n"
                            "[1, 2]\n");
    const RunRecord record = readReportLines({report});
    EXPECT_EQ(record.files.size(), 2);
    EXPECT_EQ(record.leftOut, QStringList({report + QStringLiteral(", line 2: no JSON object"),
                                           report + QStringLiteral(", line 5: no JSON object")}));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeMigrationPage(record, page);
    const QString html = readText(page);
    EXPECT_TRUE(html.contains(QStringLiteral("share 1.jsonl, line 2: no JSON object")));

    // Drawn from the report a line at a time, the same; and a report of many such lines names
    // the first hundred and counts the rest.
    QStringList toldOf;
    writeMigrationPageOfReports({report}, page, [&](const QString& line) { toldOf.append(line); });
    EXPECT_EQ(toldOf, record.leftOut);
    EXPECT_EQ(rowsOf(page).size(), 2);
    EXPECT_EQ(rowsOf(page)[1].toObject().value(QStringLiteral("n")).toString(),
              QStringLiteral("one.pptx"));
    const QString many = dir.filePath(QStringLiteral("many.jsonl"));
    test::writeFile(many, QByteArray("{\"source\":\"/a/one.pptx\",\"status\":\"converted\"}\n") +
                              QByteArray("not json\n").repeated(150));
    writeMigrationPageOfReports({many}, page);
    const QString manyHtml = readText(page);
    EXPECT_TRUE(manyHtml.contains(QStringLiteral("many.jsonl, line 101: no JSON object</li>")));
    EXPECT_FALSE(manyHtml.contains(QStringLiteral("many.jsonl, line 102: no JSON object")));
    EXPECT_TRUE(manyHtml.contains(QStringLiteral("<li>and 50 more</li>")));
    EXPECT_EQ(rowsOf(page).size(), 1);
}

TEST(MigrationPage, PicturesStayWithinTheirBoundsAndThePageSaysWhatItLeftOut)
{
    QTemporaryDir dir;
    PagePictures pictures(dir.path());
    // Decks without losses show their pictures up to a count; decks with losses always.
    for (int deck = 0; deck < MostCleanDecksPictured; ++deck)
        ASSERT_TRUE(pictures.beginDeck(false));
    EXPECT_TRUE(pictures.leftOut().isEmpty());
    EXPECT_FALSE(pictures.beginDeck(false));
    EXPECT_TRUE(pictures.beginDeck(true));
    // A deck's pictures up to its bound: past it, left out.
    const QByteArray big(int(MostDeckPictureBytes / 2), 'p');
    EXPECT_FALSE(pictures.write(QStringLiteral("1.jpg"), big).isEmpty());
    EXPECT_FALSE(pictures.write(QStringLiteral("2.jpg"), big).isEmpty());
    EXPECT_TRUE(pictures.write(QStringLiteral("3.jpg"), "more").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("3.jpg"))));
    EXPECT_EQ(pictures.leftOut(),
              QStringLiteral("The pictures of 1 decks without losses are left out (the page "
                             "shows those of the first 2000); some or all pictures of 1 decks "
                             "are left out, to keep the page's pictures within 512 MiB, and 4 "
                             "MiB a deck."));
    // In all, up to the page's bound.
    for (qint64 bytes = MostDeckPictureBytes; bytes < MostPagePictureBytes;
         bytes += MostDeckPictureBytes / 2) {
        ASSERT_TRUE(pictures.beginDeck(true));
        ASSERT_FALSE(pictures.write(QStringLiteral("n.jpg"), big).isEmpty());
    }
    EXPECT_FALSE(pictures.beginDeck(true));
}

TEST(PageBuilder, TextsAndValuesGoInEscapedAndOnlyThePagesOwnTagsMakeMarkup)
{
    const QString crafted = QStringLiteral("<img src=x onerror=\"run()\"> & 'quoted' %1");
    const Html built = Html::element(
        "td", {{"class", crafted}},
        Html::text(crafted) + Html::element("img", {{"src", QStringLiteral("a b.png")}}) +
            Html::element("br") + Html::element("i", crafted));
    EXPECT_EQ(built.markup(),
              QStringLiteral("<td class=\"&lt;img src=x onerror=&quot;run()&quot;&gt; &amp; "
                             "'quoted' %1\">&lt;img src=x onerror=&quot;run()&quot;&gt; &amp; "
                             "'quoted' %1<img src=\"a b.png\"><br><i>&lt;img src=x "
                             "onerror=&quot;run()&quot;&gt; &amp; 'quoted' %1</i></td>"));
}

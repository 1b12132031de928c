// The migration page drawn from report lines, and the pictures of first slides that decks carry.
#include "MigrationPage.h"

#include "DeckThumbnail.h"
#include "Failure.h"
#include "FileBytes.h"
#include "Html.h"
#include "PackageFiles.h"
#include "PageMarkup.h"
#include "ReportLine.h"
#include "ShownSlide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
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
    EXPECT_TRUE(readText(page).contains(
        QStringLiteral("<i>its picture is a Windows metafile, which a browser cannot show</i>")));
    // Where the run had the office draw it, the drawing is shown instead.
    lines.first().insert(QStringLiteral("source-picture"), QString::fromLatin1(Png.toBase64()));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_FALSE(readText(page).contains(QStringLiteral("its picture is")));
    EXPECT_TRUE(readText(page).contains(
        QStringLiteral("<img loading=\"lazy\" src=\"page_files/1-source.png\"")));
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
    EXPECT_TRUE(readText(page).contains(QStringLiteral(
        "<summary>2 slides as read and as stored (2 of the 3 slides named)</summary>")));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-slide2-stored.jpg"))),
              Jpeg + "stored");
    EXPECT_TRUE(readText(page).contains(QStringLiteral("<figure data-slide=\"5\">")));
    EXPECT_TRUE(test::onlyOwnElements(readText(page)));
    // Drawn again without them, the page leaves none of the earlier pictures behind.
    lines.first().remove(QStringLiteral("slides-shown"));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page_files/1-slide2-stored.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page_files/1-slide5-read.jpg"))));

    // A result without a preview image: the first slide as stored, where the run drew it.
    EXPECT_TRUE(readText(page).contains(QStringLiteral("<i class=\"np\">")));
    lines.first().insert(QStringLiteral("result-picture"), QString::fromLatin1(Jpeg.toBase64()));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_FALSE(readText(page).contains(QStringLiteral("<i class=\"np\">")));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("page_files/1-result.jpg"))), Jpeg);
}

TEST(MigrationPage, OddNamesAndCausesAreShownAsTextAndLinkedRelativeToThePage)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("talks")));
    const QString odd = dir.filePath(QStringLiteral("talks/q3 \"final\" <draft> & more.pptx"));
    test::writeFile(odd, test::zipArchive({{"docProps/thumbnail.jpeg", Jpeg}}));
    QList<QJsonObject> lines;
    QJsonObject converted =
        fileLine(odd, dir.filePath(QStringLiteral("talks/q3.odp")), QStringLiteral("converted"));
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
    EXPECT_FALSE(html.contains(QStringLiteral("<script>alert")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("q3 &quot;final&quot; &lt;draft&gt; &amp; more.pptx")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("href=\"talks/q3%20%22final%22%20%3Cdraft%3E%20%26%20more.pptx\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Font&lt;/b&gt; (slides 2, 5)")));
    EXPECT_TRUE(html.contains(QStringLiteral("talks/\\xFF.ppt")));
    for (const char* status : {"converted", "failed", "skipped"})
        EXPECT_TRUE(html.contains(QStringLiteral("data-status=\"%1\"").arg(QLatin1String(status))))
            << status;
    // The source's picture is beside the page; the result has none to show.
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"page_files/1-source.jpg\"")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("page_files/1-source.jpg"))));
    EXPECT_TRUE(html.contains(QStringLiteral("<i class=\"np\"></i>")));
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
    EXPECT_EQ(readText(page).count(QStringLiteral("<i class=\"ns\">")), 1);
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

TEST(MigrationPage, ThePageOfTenThousandDecksStaysSmall)
{
    QTemporaryDir dir;
    QList<QJsonObject> lines;
    for (int i = 0; i < 10000; ++i) {
        QJsonObject line =
            fileLine(QStringLiteral("/archive/2021/talks/deck number %1.pptx").arg(i),
                     QStringLiteral("/out/deck number %1.odp").arg(i),
                     i % 10 == 0 ? QStringLiteral("failed") : QStringLiteral("converted"));
        if (i % 10 == 0)
            line.insert(QStringLiteral("error"),
                        QStringLiteral("The presentation is password-protected."));
        lines.append(line);
    }
    const QString page = dir.filePath(QStringLiteral("big.html"));
    writeMigrationPage(runRecordOf(lines), page);
    EXPECT_LT(QFileInfo(page).size(), 6 << 20);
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
    EXPECT_EQ(html.count(QStringLiteral("<script")), 1);
    // Each text is where it belongs, as text.
    for (const char* text : {"x&lt;br&gt;y%1.pptx", "tallowmere x&lt;br&gt;y.pptx %1",
                             "&lt;script&gt;window.injected=5&lt;/script&gt;%3",
                             "data-kinds=\"fonts&quot;&gt;&lt;svg onload=window.injected=1&gt;\""})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    // A line whose status is none a report gives holds no record of a source: it is named and
    // left out, and nothing of it is drawn.
    for (const int line : {3, 4})
        EXPECT_TRUE(html.contains(
            QStringLiteral("markup.jsonl, line %1: no record of a source</li>").arg(line)))
            << line;
    EXPECT_FALSE(html.contains(QStringLiteral("injected=3")));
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
    EXPECT_TRUE(html.contains(QStringLiteral("three.pptx")));
    EXPECT_TRUE(html.contains(QStringLiteral("share 1.jsonl, line 2: no JSON object")));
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

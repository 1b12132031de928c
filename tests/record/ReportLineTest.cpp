/*
 * Checks that what a run records survives being written as JSON report lines and read back, and
 * that odd lines are refused or their values brought into range. The first test turns records into
 * lines, those into records and these into lines again, then compares the texts, so a field lost
 * in reading shows without a check of its own. The second gives the reader hand-written JSON
 * instead of the writer's lines. The last takes a whole run, with its summary, through the same
 * round trip.
 */
#include "ReportLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

const QByteArray Jpeg = QByteArrayLiteral("\xFF\xD8\xFF\xE0 a slide");
const QByteArray Png = QByteArrayLiteral("\x89PNG\r\n\x1A\n a picture");

// QJsonObject keeps its keys sorted, so two equal objects give the same text however they were
// filled, and comparing texts compares lines.
std::string text(const QJsonObject& line)
{
    return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
}

SlideReceipt slideHolding(int shapes, int pictures, QStringList lines)
{
    SlideReceipt slide;
    slide.shapes = shapes;
    slide.pictures = pictures;
    slide.charts = 1;
    slide.media = 2;
    slide.lines = std::move(lines);
    return slide;
}

FileRecord ended(FileOutcome::Status status)
{
    FileRecord file;
    file.source = QStringLiteral("/talks/q3 «final».pptx");
    file.output = QStringLiteral("/out/q3 «final».odp");
    file.outcome.status = status;
    file.outcome.seconds = 2.5;
    file.outcome.slides = status == FileOutcome::Status::Failed ? 0 : 7;
    return file;
}

} // namespace

TEST(ReportLine, EveryRecordIsReadBackFromItsLineAsItWasWritten)
{
    FileRecord warned = ended(FileOutcome::Status::Converted);
    warned.outcome.attempts = 2;
    MigrationWarning outside(QStringLiteral("outside-files"), QStringLiteral("2 files"), {2, 5});
    // One name holds a comma and a space, so names joined with commas could not be told apart
    // again when read.
    outside.files = QStringList{QStringLiteral("../Budget, 2021.xlsx"), QStringLiteral("a.jpg")};
    warned.outcome.warnings = {outside, {QStringLiteral("fonts"), QStringLiteral("Calibri")}};
    warned.losses = QStringList{QStringLiteral("outside-files")};
    warned.outcome.sourceReceipt = ContentReceipt{
        {slideHolding(4, 1, {QStringLiteral("one"), QStringLiteral("two")}), SlideReceipt{}},
        {},
        {}};
    warned.outcome.resultReceipt =
        ContentReceipt{{slideHolding(3, 1, {QStringLiteral("one")}), SlideReceipt{}}, {}, {}};
    warned.outcome.slideSimilarity = {1.0, 0.873};
    // The second picture has bytes added, and the two below differ in kind, so that reading one in
    // the other's place fails the comparison.
    warned.outcome.slidesShown = {{2, Jpeg, Jpeg + "stored"}};
    warned.outcome.sourcePicture = Png;
    warned.outcome.resultPicture = Jpeg;

    FileRecord failed = ended(FileOutcome::Status::Failed);
    failed.outcome.error = QStringLiteral("The presentation is password-protected.");
    FileRecord skipped;
    skipped.listing = FileRecord::Listing::Skipped;
    skipped.source = QStringLiteral("/talks/\uFFFD.ppt");
    skipped.reason = QStringLiteral("a link to nothing");
    // The name holds a byte that is not UTF-8: source shows it as U+FFFD, while sourceBytes spells
    // it in four characters, a backslash and xFF, not as the byte itself.
    skipped.sourceBytes = QStringLiteral("/talks/\\xFF.ppt");
    FileRecord toConvert = ended(FileOutcome::Status::Converted);
    toConvert.listing = FileRecord::Listing::Planned;
    FileRecord wouldFail = failed;
    wouldFail.listing = FileRecord::Listing::Planned;

    // A planned conversion has a status word of its own, but the two failed records share theirs,
    // so that word cannot tell a planned file from one a run has handled; the listing is compared
    // for that.
    const struct
    {
        FileRecord file;
        const char* status;
    } cases[] = {
        {warned, "converted"},
        {ended(FileOutcome::Status::Converted), "converted"},
        {ended(FileOutcome::Status::UpToDate), "up-to-date"},
        {failed, "failed"},
        {ended(FileOutcome::Status::Stopped), "not-done"},
        {skipped, "skipped"},
        {toConvert, "to-convert"},
        {wouldFail, "failed"},
    };
    for (const auto& c : cases) {
        const QJsonObject line = fileReportLine(c.file);
        EXPECT_EQ(line.value(QStringLiteral("status")).toString(), QLatin1String(c.status))
            << text(line);
        const std::optional<FileRecord> back = fileRecordOf(line);
        ASSERT_TRUE(back.has_value()) << text(line);
        EXPECT_EQ(back->listing, c.file.listing) << text(line);
        EXPECT_EQ(back->status(), c.file.status()) << text(line);
        // Written again, the record read back gives the very line it was read from.
        EXPECT_EQ(text(fileReportLine(*back)), text(line));
    }

    // What the page and the window take from it, as types.
    const std::optional<FileRecord> back = fileRecordOf(fileReportLine(warned));
    // The comparison of texts misses what the writer itself leaves out; comparing with the record
    // first written does not.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->outcome.warnings, warned.outcome.warnings);
    EXPECT_EQ(back->losses, warned.losses);
    EXPECT_EQ(back->outcome.slidesShown, warned.outcome.slidesShown);
    EXPECT_EQ(back->outcome.sourcePicture, Png);
    EXPECT_EQ(back->outcome.resultPicture, Jpeg);
    EXPECT_EQ(back->outcome.attempts, 2);
    EXPECT_EQ(back->outcome.slideSimilarity, QList<double>({1.0, 0.873}));
    ASSERT_TRUE(back->outcome.sourceReceipt.has_value());
    ASSERT_EQ(back->outcome.sourceReceipt->slides.size(), 2);
    // A report counts a slide's lines without their text.
    EXPECT_EQ(back->outcome.sourceReceipt->slides[0].linesOnlyCounted, 2);
    EXPECT_EQ(back->outcome.sourceReceipt->slides[0].shapes, 4);
    EXPECT_EQ(back->outcome.resultReceipt->slides[0].media, 2);
}

TEST(ReportLine, ALineAReportDoesNotWriteIsNoRecordAndWhatIsNoCountReadsAsNone)
{
    const auto parsed = [](const char* json) {
        return QJsonDocument::fromJson(QByteArray(json)).object();
    };
    // Refused in turn: a status no report uses, none at all, a source that is a number, no source,
    // and a summary line that otherwise looks like a file's.
    for (const char* line :
         {R"({"source":"/a.pptx","status":"<img src=x>"})", R"({"source":"/a.pptx"})",
          R"({"source":7,"status":"converted"})", R"({"status":"converted"})",
          R"({"summary":true,"source":"/a.pptx","status":"converted"})"})
        EXPECT_FALSE(fileRecordOf(parsed(line)).has_value()) << line;

    // Counts that are no counts, a flood of slides, looks outside 0 to 1, slides before the
    // first, and attempts of none.
    QJsonArray flood;
    for (int slide = 0; slide < 20000; ++slide)
        flood.append(QJsonObject{{QStringLiteral("shapes"), 1}});
    QJsonObject line = parsed(R"({"source":"/a.pptx","status":"converted","attempts":0,
        "looks":[-3, 0.5, 9, "x"],
        "warnings":[{"kind":"fonts","text":"t","slides":[-1, 0, 4, "2"]}, 5],
        "content":{"result":{"per-slide":[{"shapes":-4,"pictures":1e12,"text-lines":"many",
                                           "media":2.5,"charts":3}]}}})");
    // value() returns a copy, so the altered object has to be put back into the line, or the flood
    // would not reach the reader.
    QJsonObject content = line.value(QStringLiteral("content")).toObject();
    content.insert(QStringLiteral("source"), QJsonObject{{QStringLiteral("per-slide"), flood}});
    line.insert(QStringLiteral("content"), content);
    const std::optional<FileRecord> file = fileRecordOf(line);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->outcome.attempts, 1);
    // Bare numbers have only their positions to tell the slides apart, so bad ones are replaced
    // and not dropped: -3 becomes 0, 9 becomes 1 and the text becomes 0.
    EXPECT_EQ(file->outcome.slideSimilarity, QList<double>({0.0, 0.5, 1.0, 0.0}));
    ASSERT_EQ(file->outcome.warnings.size(), 2);
    // These name their slides themselves, so bad ones are dropped: -1, 0 and the text "2" go, and
    // 4 stays.
    EXPECT_EQ(file->outcome.warnings[0].slides, QList<int>({4}));
    EXPECT_TRUE(file->outcome.warnings[1].kind.isEmpty());
    // value(0) gives an empty receipt when there are no slides; the 3 charts below prove that a
    // real one was read.
    const SlideReceipt& slide = file->outcome.resultReceipt->slides.value(0);
    EXPECT_EQ(slide.shapes, 0);
    // 1e12 does not fit an int and reads as none, not as the largest int, while the 2.5 media
    // below are cut to 2.
    EXPECT_EQ(slide.pictures, 0);
    EXPECT_EQ(slide.linesOnlyCounted, 0);
    EXPECT_EQ(slide.media, 2);
    EXPECT_EQ(slide.charts, 3);
    // Of the 20000 slides 10000 are kept, which bounds what one line can make the reader hold.
    EXPECT_EQ(file->outcome.sourceReceipt->slides.size(), 10000);
}

TEST(ReportLine, ARunsSummaryIsReadBackWithItsCountsAndFacts)
{
    RunSummary summary;
    summary.tally.converted = 8;
    summary.tally.withWarnings = 3;
    summary.tally.failed = 1;
    summary.tally.notDone = 2;
    summary.seconds = 41.25;
    summary.facts = {QStringLiteral("tallowmere --convert talks"), QStringLiteral("tallowmere 1.2"),
                     QStringLiteral("LibreOffice 7.4")};
    summary.finished = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 12));
    FileRecord file = ended(FileOutcome::Status::Converted);
    // The files' lines come first, so the summary is lines[1], and the empty third part adds no
    // line.
    const QList<QJsonObject> lines = reportLinesOf({{file}, {summary}, {}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(isSummaryLine(lines[1]));
    const RunRecord back = runRecordOf(lines);
    ASSERT_EQ(back.files.size(), 1);
    ASSERT_EQ(back.summaries.size(), 1);
    const RunSummary& read = back.summaries[0];
    EXPECT_EQ(read.tally.converted, 8);
    EXPECT_EQ(read.tally.withWarnings, 3);
    EXPECT_EQ(read.tally.failed, 1);
    EXPECT_EQ(read.tally.notDone, 2);
    EXPECT_DOUBLE_EQ(read.seconds, 41.3); // to a tenth
    EXPECT_EQ(read.facts.command, summary.facts.command);
    EXPECT_EQ(read.facts.office, summary.facts.office);
    EXPECT_EQ(read.finished, summary.finished);
}

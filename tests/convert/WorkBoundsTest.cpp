// Crafted decks and results that repeat what a look acts on: a look's work and what it keeps grow
// with the file, never with the square of its references; references that repeat count once; a
// result at the output path is looked at on the run's stop; a deck naming thousands of fonts has
// a bounded number looked up.
#include "BinaryDeckReceipt.h"
#include "CraftedFiles.h"
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "FileConversion.h"
#include "FontCheck.h"
#include "PackageFiles.h"
#include "SourceRecord.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tallowmere;
using namespace std::chrono_literals;

namespace {

// Far beyond what a look that is linear in its file needs, far below what one that grows with the
// square takes at these sizes: a look that overruns ends on the clock and fails its test.
constexpr auto Generous = 60s;

// What a receipt keeps: its lines (a group's or a diagram's again in its part).
qint64 keptBy(const std::optional<ContentReceipt>& receipt)
{
    qint64 kept = 0;
    if (!receipt)
        return kept;
    for (const SlideReceipt& slide : receipt->slides) {
        for (const QString& line : slide.lines)
            kept += line.size();
        for (const SlideReceipt::Part& part : slide.parts)
            for (const QString& line : part.lines)
                kept += line.size();
    }
    return kept;
}

DeckSurvey surveyOf(const QByteArray& deck, ReadBudget& budget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(path, deck);
    return withRegularFile(
        path, [&](int descriptor, qint64 size) { return surveyDeck(descriptor, size, budget); });
}

std::optional<ContentReceipt> binaryReceiptOf(const test::BinaryDeck& deck, ReadBudget& budget)
{
    return binaryDeckReceipt(deck.documentStream(), deck.currentUser(), budget);
}

} // namespace

TEST(GrowingFiles, TenTimesTheReferencesKeepAtMostTenTimesAsMuch)
{
    struct Case
    {
        const char* name;
        std::function<std::optional<ContentReceipt>(int scale, ReadBudget& budget)> receipt;
    };
    const QList<Case> cases = {
        {"an outline text shown by many shapes",
         [](int scale, ReadBudget& budget) {
             return binaryReceiptOf(test::growing::sharedOutlineText(scale), budget);
         }},
        {"a slide named many times in the slide list",
         [](int scale, ReadBudget& budget) {
             return surveyOf(test::growing::repeatedSlide(scale), budget).receipt;
         }},
        {"a SmartArt data part named by many shapes",
         [](int scale, ReadBudget& budget) {
             return surveyOf(test::growing::repeatedDiagram(scale), budget).receipt;
         }},
        {"a text with many field marks",
         [](int scale, ReadBudget& budget) {
             return binaryReceiptOf(test::growing::fieldMarks(scale), budget);
         }},
    };
    for (const Case& c : cases) {
        ReadBudget small({}, Generous);
        ReadBudget large({}, Generous);
        const qint64 once = keptBy(c.receipt(2, small));
        const qint64 tenTimes = keptBy(c.receipt(20, large));
        // Ten times, give or take the longer numbers in longer texts; a hundred times would be
        // a look that keeps the square of the file.
        ASSERT_GT(once, 0) << c.name;
        EXPECT_LE(tenTimes, 15 * once) << c.name << ": " << once << " then " << tenTimes;
        // What the budget was charged grows alike.
        EXPECT_LE(large.bytesKept(), 15 * small.bytesKept() + (qint64(1) << 20)) << c.name;
    }
}

TEST(GrowingFiles, ReferencesThatRepeatAreCountedOnce)
{
    ReadBudget budget({}, Generous);
    const std::optional<ContentReceipt> slides =
        surveyOf(test::growing::repeatedSlide(3), budget).receipt;
    ASSERT_TRUE(slides.has_value());
    ASSERT_EQ(slides->slides.size(), 1);
    EXPECT_EQ(slides->slides[0].lines.size(), 15);

    const std::optional<ContentReceipt> diagram =
        surveyOf(test::growing::repeatedDiagram(3), budget).receipt;
    ASSERT_TRUE(diagram.has_value());
    ASSERT_EQ(diagram->slides.size(), 1);
    EXPECT_EQ(diagram->slides[0].lines.size(), 15);
    EXPECT_EQ(diagram->slides[0].diagrams, 300);

    const std::optional<ContentReceipt> outline =
        binaryReceiptOf(test::growing::sharedOutlineText(3), budget);
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->slides.size(), 1);
    EXPECT_EQ(outline->slides[0].lines.size(), 150);
    EXPECT_EQ(outline->slides[0].shapes, 60);
}

// The sizes of the files that held a run for minutes: each look ends well within its limit.
TEST(GrowingFiles, LongTextsAreReadInOnePass)
{
    {
        // 16 MiB of '&' without ';' in a slide's text.
        ReadBudget budget({}, Generous);
        const DeckSurvey survey = surveyOf(test::growing::ampersandText(1024), budget);
        ASSERT_TRUE(survey.receipt.has_value());
        ASSERT_EQ(survey.receipt->slides.size(), 1);
        EXPECT_EQ(survey.receipt->slides[0].lines.value(0).size(), qsizetype(16) << 20);
    }
    {
        // Three million field marks in one text (taken out one by one, they took minutes).
        ReadBudget budget({}, Generous);
        const std::optional<ContentReceipt> receipt =
            binaryReceiptOf(test::growing::fieldMarks(3000), budget);
        ASSERT_TRUE(receipt.has_value());
        EXPECT_EQ(receipt->slides.value(0).lines.value(0).size(), 3000000);
    }
}

TEST(GrowingFiles, AResultAtTheOutputPathIsLookedAtOnTheRunsStopAndClock)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(source, test::fakeDeck());
    const QString output = dir.filePath(QStringLiteral("deck.odp"));
    test::writeFile(output, test::growing::resultRecordingAmpersands(16));

    const ExistingResult looked = lookAtExistingResult(output, ReadBudget({}, Generous));
    EXPECT_EQ(looked.state, ExistingResult::State::Recorded);
    EXPECT_EQ(looked.recordedSource.size(), qsizetype(16) << 20);
    EXPECT_FALSE(isUpToDate(source, output, ReadBudget({}, Generous)));

    // Stopped, the look ends at once and takes the file for nobody's.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(lookAtExistingResult(output, ReadBudget(stop.get_token(), Generous)).state,
              ExistingResult::State::Unrecorded);
}

TEST(GrowingFiles, ADeckNamingThousandsOfFontsHasAFewLookedUpAndTheRestSaidUnchecked)
{
    ReadBudget budget({}, Generous);
    const DeckSurvey survey = surveyOf(test::growing::manyFonts(10), budget);
    ASSERT_EQ(survey.fonts.size(), 200000);
    const std::optional<MigrationWarning> warning = fontWarning(survey.fonts);
    ASSERT_TRUE(warning.has_value());
    EXPECT_TRUE(warning->text.endsWith(
        QStringLiteral("199900 more fonts named by the deck were not checked.")))
        << warning->text.toStdString();
    EXPECT_TRUE(warning->text.contains(QStringLiteral("Crafted Face 99 (shown as ")))
        << warning->text.left(200).toStdString();
    EXPECT_FALSE(warning->text.contains(QStringLiteral("Crafted Face 100 ")));
}

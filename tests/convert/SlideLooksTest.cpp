// The slides' looks compared as the engine says it: drawings the tests write, one file a slide.
#include "SlideLooks.h"

#include "OfficeDecks.h"
#include "PackageFiles.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// A light slide with a dark "heading" bar at this place.
QByteArray slideWithHeadingAt(int left)
{
    // Grey 235 everywhere except in the bar, which is grey 20, 12 rows high (30 to 41) and 100
    // pixels wide. Within it four columns of every six are dark, rather like strokes of text. At
    // left 20 it covers columns 20 to 119, at left 110 columns 110 to 209.
    return test::largePng(320, 240, [left](int x, int y) {
        return quint8(y >= 30 && y < 42 && x >= left && x < left + 100 && x % 6 < 4 ? 20 : 235);
    });
}

// Writes each picture to a file named after its side and its number from 1, such as "read1" or
// "stored2", so both sets fit in one folder. A later call with the same side overwrites these
// files. One left over from a longer set does no harm, as only the files written now are listed.
SlideDrawings drawings(const QString& folder, const QString& side, const QList<QByteArray>& pngs)
{
    SlideDrawings drawn;
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const QString file = QDir(folder).filePath(side + QString::number(i + 1));
        test::writeFile(file, pngs[i]);
        drawn.pictures.append(file);
    }
    return drawn;
}

// How many pixels of the picture are a strong red (the frame around a change).
int reddishPixels(const QByteArray& picture)
{
    // Data that cannot be read gives a null image of height 0, and so a count of 0.
    const QImage image = QImage::fromData(picture);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Limits rather than one exact red, as the shown pictures are JPEG and lossy
            // compression shifts colours. The grey of the slides cannot match, because its red and
            // green are equal.
            count += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(SlideLooks, SlidesThatLookDifferentAreWarnedAndWhatWasNotComparedIsSaid)
{
    QTemporaryDir folder;
    const QByteArray left = slideWithHeadingAt(20);
    const QByteArray centred = slideWithHeadingAt(110);
    // Slides count from 1 in the warnings, so a changed second slide is {2}. An unreadable drawing
    // or a missing one makes the comparison incomplete but is not reported as a difference. A run
    // that ended early gives both: the slide that was drawn is still compared, and the rest is
    // said to be unchecked.
    const struct
    {
        const char* what;
        QList<QByteArray> read;
        QList<QByteArray> stored;
        QString endedEarly;
        QList<int> differing;
        bool unchecked;
    } cases[] = {
        {"all alike", {left, centred}, {left, centred}, {}, {}, false},
        {"the second set centred", {left, left, left}, {left, centred, left}, {}, {2}, false},
        {"a drawing that is no picture", {left, left}, {left, "no picture"}, {}, {}, true},
        {"fewer slides stored", {left, left}, {left}, {}, {}, true},
        {"drawing ended early", {left}, {centred}, QStringLiteral("time"), {1}, true},
    };
    for (const auto& c : cases) {
        SlideDrawings read = drawings(folder.path(), QStringLiteral("read"), c.read);
        // Set on the read side alone, which is enough for the warning.
        read.endedEarly = c.endedEarly;
        const LookComparison compared =
            compareLooks(read, drawings(folder.path(), QStringLiteral("stored"), c.stored));
        // One value for each pair of drawings, even where one of them is no picture: two slides on
        // each side give two values, two against one give one.
        EXPECT_EQ(compared.similarity.size(), std::min(c.read.size(), c.stored.size())) << c.what;
        QList<int> differing;
        bool unchecked = false;
        for (const MigrationWarning& warning : compared.warnings) {
            if (warning.kind == QLatin1String(warning_kind::LooksDifferent))
                differing = warning.slides;
            // Joined with what was found before, so that a later warning of another kind does not
            // clear it.
            unchecked = unchecked || warning.kind == QLatin1String(warning_kind::Unchecked);
        }
        EXPECT_EQ(differing, c.differing) << c.what;
        EXPECT_EQ(unchecked, c.unchecked) << c.what;
    }
}

TEST(SlideLooks, ASlideThatDiffersIsDrawnAgainFromBothAndComparedAnew)
{
    // As a time field shows: the second drawing a second later than the first.
    QTemporaryDir folder;
    const QByteArray left = slideWithHeadingAt(20);
    const QByteArray centred = slideWithHeadingAt(110);
    const SlideDrawings read = drawings(folder.path(), QStringLiteral("read"), {left, left});
    const SlideDrawings stored = drawings(folder.path(), QStringLiteral("stored"), {left, centred});
    // In the first round the new drawing matches and the difference was only a passing one. In the
    // second it differs again and has to be reported.
    for (const bool alikeWhenDrawnAgain : {true, false}) {
        QList<int> asked;
        // The callback gets the slide's index from 0, unlike the numbers in the warnings, and
        // returns the paths of two drawings, the read one first.
        const LookComparison compared = compareLooks(
            read, stored, [&](int slide) -> std::optional<std::pair<QString, QString>> {
                asked.append(slide);
                const QString again = QDir(folder.path()).filePath(QStringLiteral("again"));
                test::writeFile(again, alikeWhenDrawnAgain ? left : centred);
                // The read side has not changed, so its first drawing serves again.
                return std::pair{read.pictures[slide], again};
            });
        // Index 1 is the second slide. The first slide matched and is never asked for. One new
        // drawing that matches settles the matter, while a slide that still differs is asked for a
        // second time.
        EXPECT_EQ(asked, alikeWhenDrawnAgain ? QList<int>{1} : QList<int>({1, 1}));
        EXPECT_EQ(compared.warnings.isEmpty(), alikeWhenDrawnAgain);
    }
}

TEST(SlideLooks, TheSlidesTheWarningsNameAreShownAsReadAndAsStoredWithTheChangeFramed)
{
    QTemporaryDir folder;
    const QByteArray left = slideWithHeadingAt(20);
    const QByteArray centred = slideWithHeadingAt(110);
    const SlideDrawings read =
        drawings(folder.path(), QStringLiteral("read"), {left, left, left, left});
    // One slide fewer than was read, so slide 4 has no drawing on the result's side.
    SlideDrawings stored = drawings(folder.path(), QStringLiteral("stored"), {left, centred, left});
    const LookComparison compared = compareLooks(read, stored);
    // The slides are named out of order and slide 3 twice. Slide 2 comes only from the
    // comparison's own warning.
    const QList<MigrationWarning> warnings = {
        {QStringLiteral("smartart"), QStringLiteral("flattened"), {3, 1}},
        compared.warnings.first(),
        {QStringLiteral("text-missing"), QStringLiteral("gone"), {4, 3}}};

    // The changed parts found by compareLooks tell where the frame goes, so they must come from
    // the same two sets of drawings.
    const QList<ShownSlide> shown = slidesToShow(warnings, read, stored, compared.changedParts);
    // Each named slide once, in order; slide 4 was not drawn from the result.
    QList<int> numbers;
    for (const ShownSlide& slide : shown)
        numbers.append(slide.slide);
    EXPECT_EQ(numbers, QList<int>({1, 2, 3}));
    for (const ShownSlide& slide : shown) {
        // These three bytes open a JPEG file. Both sides are handed over in that format, whatever
        // the drawings were stored as.
        EXPECT_TRUE(slide.asRead.startsWith("\xFF\xD8\xFF")) << slide.slide;
        EXPECT_TRUE(slide.asStored.startsWith("\xFF\xD8\xFF")) << slide.slide;
    }
    // The slide that changed has the change framed in red on the result's side only; the others
    // are shown as drawn.
    ASSERT_EQ(shown.size(), 3);
    // Index 1 is slide 2, the one with the moved heading. More than 100 red pixels means a real
    // frame and not a few stray ones.
    EXPECT_GT(reddishPixels(shown[1].asStored), 100);
    EXPECT_EQ(reddishPixels(shown[1].asRead), 0);
    EXPECT_EQ(reddishPixels(shown[0].asStored), 0);

    // Bounded however many slides are named.
    QList<int> all;
    QList<QByteArray> many;
    // Five slides more than the limit, all with a drawing on both sides, so that only the limit
    // can shorten the list.
    for (int slide = 1; slide <= MostSlidesShown + 5; ++slide) {
        all.append(slide);
        many.append(left);
    }
    const SlideDrawings manyDrawn = drawings(folder.path(), QStringLiteral("many"), many);
    EXPECT_EQ(
        slidesToShow({{QStringLiteral("text-missing"), QString(), all}}, manyDrawn, manyDrawn, {})
            .size(),
        MostSlidesShown);
}

TEST(SlideLooks, WhatOtherWarningsSayOfTheSameSlidesIsNamedAsTheLikelyCause)
{
    // The warning whose text gets the cause. Only other warnings that share slide 2 or 5 with it
    // can explain it.
    const MigrationWarning looks{
        QString::fromLatin1(warning_kind::LooksDifferent),
        QStringLiteral("2 slides look different once stored: slides 2, 5."),
        {2, 5}};
    // Each cause names just the slides it shares: SmartArt on 1 and 5 gives slide 5, pictures on 2
    // and 5 give both. The second SmartArt warning, on slide 2, adds nothing to the sentence. A
    // warning without slides, such as the one on fonts, explains nothing, and neither do macros,
    // even on slide 2.
    const struct
    {
        const char* what;
        QList<MigrationWarning> others;
        QString added;
    } cases[] = {
        {"nothing else on those slides",
         {{QStringLiteral("smartart"), QStringLiteral("x"), {3}},
          {QStringLiteral("fonts"), QStringLiteral("x")}},
         {}},
        {"SmartArt on one, pictures on both",
         {{QStringLiteral("smartart"), QStringLiteral("x"), {1, 5}},
          {QStringLiteral("objects-as-pictures"), QStringLiteral("x"), {2, 5}},
          {QStringLiteral("smartart"), QStringLiteral("y"), {2}}},
         QStringLiteral(" Likely cause: its SmartArt laid out anew on slide 5; objects kept as "
                        "pictures on slides 2, 5.")},
        {"a kind that changes no look", {{QStringLiteral("macros"), QStringLiteral("x"), {2}}}, {}},
    };
    for (const auto& c : cases) {
        // A copy, since nameLikelyCauses changes the list in place and the untouched originals are
        // needed for the comparison below.
        QList<MigrationWarning> warnings = c.others;
        warnings.append(looks);
        nameLikelyCauses(warnings);
        // The cause is added after the existing sentence, which itself stays as it was.
        EXPECT_EQ(warnings.last().text, looks.text + c.added) << c.what;
        // The warnings the causes were drawn from keep their text, slides and order.
        EXPECT_EQ(warnings.mid(0, c.others.size()), c.others) << c.what;
    }
}

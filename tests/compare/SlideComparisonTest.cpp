// How alike two drawings of a slide are, and where they differ, on pictures the tests draw: lines
// of "text" as dark bars on a light slide, set left or centred as an office lays them out.
#include "SlideComparison.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct Bar
{
    int x;
    int y;
    int width;
};

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 640×480 slide with a soft gradient behind dark bars, as PNG (drawn this many times larger).
QByteArray slide(const QList<Bar>& bars, double scale = 1)
{
    QImage image(int(640 * scale), int(480 * scale), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(scale, scale);
    QLinearGradient background(0, 0, 640, 480);
    background.setColorAt(0, QColor(250, 245, 220));
    background.setColorAt(1, QColor(225, 235, 250));
    painter.fillRect(0, 0, 640, 480, background);
    for (const Bar& bar : bars)
        for (int x = bar.x; x < bar.x + bar.width; x += 9)
            painter.fillRect(x, bar.y, 6, 12, QColor(20, 20, 30));
    painter.end();
    return png(image);
}

const QList<Bar> Paragraph = {{20, 110, 600}, {20, 140, 600}, {20, 170, 600}, {20, 200, 380}};

} // namespace

TEST(SlideComparison, TheSameDrawingIsAlikeAndDiffersNowhere)
{
    const QList<Bar> slideBars = QList<Bar>{{200, 30, 240}} + Paragraph;
    for (const double scale : {1.0, 1.5}) {
        const std::optional<SlideDifference> same =
            compareSlidePictures(slide(slideBars), slide(slideBars, scale));
        ASSERT_TRUE(same.has_value()) << scale;
        EXPECT_GT(same->similarity, 0.99) << scale;
        EXPECT_GT(same->leastSimilarPart, 0.95) << scale;
        EXPECT_FALSE(same->looksDifferent()) << scale;
    }
}

TEST(SlideComparison, AHeadingSetCentredInsteadOfLeftIsFoundWhereItIs)
{
    // A heading of a third of the slide's width, moved from the left to the middle.
    const std::optional<SlideDifference> moved =
        compareSlidePictures(slide(QList<Bar>{{40, 60, 200}} + Paragraph),
                             slide(QList<Bar>{{220, 60, 200}} + Paragraph));
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->looksDifferent());
    EXPECT_LT(moved->leastSimilarPart, 0.8);
    EXPECT_GT(moved->similarity, 0.9); // most of the slide is as it was
    EXPECT_GT(moved->where.top(), 0.08);
    EXPECT_LT(moved->where.bottom(), 0.2);
    EXPECT_EQ(placeOnSlide(moved->where), QStringLiteral("at the top"));
}

TEST(SlideComparison, APictureDrawnAPixelOrTwoAsideDoesNotLookDifferent)
{
    // A photo-like picture of fine detail, drawn again two pixels to the right and one down, as
    // an office places a resampled picture: its structure differs, no shade moved far.
    const auto photo = [](int dx, int dy) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 100; y < 380; ++y)
            for (int x = 200; x < 440; ++x) {
                const int shade = ((x - dx) * 7 + (y - dy) * 13) % 97 + ((x - dx) / 5 % 2) * 80;
                image.setPixel(x, y, qRgb(shade, shade / 2, 255 - shade));
            }
        return png(image);
    };
    const std::optional<SlideDifference> aside = compareSlidePictures(photo(0, 0), photo(2, 1));
    ASSERT_TRUE(aside.has_value());
    EXPECT_LT(aside->leastSimilarPart, 0.97); // the measure of structure alone would warn
    EXPECT_FALSE(aside->looksDifferent()) << aside->changedArea;
}

TEST(SlideComparison, WhatIsNoPictureIsNotCompared)
{
    const QByteArray picture = slide(Paragraph);
    EXPECT_FALSE(compareSlidePictures(picture, "no picture").has_value());
    EXPECT_FALSE(compareSlidePictures({}, picture).has_value());
    EXPECT_FALSE(compareSlidePictures(picture, picture.first(picture.size() / 3)).has_value());
}

TEST(SlideComparison, APlaceIsSaidInWords)
{
    const struct
    {
        QRectF part;
        const char* said;
    } cases[] = {
        {{0.05, 0.05, 0.2, 0.1}, "at the top left"},
        {{0.4, 0.05, 0.2, 0.1}, "at the top"},
        {{0.7, 0.8, 0.2, 0.1}, "at the bottom right"},
        {{0.4, 0.45, 0.2, 0.1}, "in the middle"},
        {{0.05, 0.45, 0.2, 0.1}, "at the left"},
        {{0.05, 0.1, 0.9, 0.8}, "all over the slide"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeOnSlide(c.part), QString::fromLatin1(c.said)) << c.said;
}

TEST(SlideComparison, APictureToShowIsAJpegOfItsWidthKeptSmallEvenWhereTheSlideIsBusy)
{
    // A plain slide of text, and one whose background is fine grain everywhere (a texture or a
    // photo), which takes far more at the usual quality.
    QImage busy(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.setPixel(
                x, y, qRgb(90 + (x ^ y) % 101, 120 + (x * y) % 101, 100 + (x * 37 + y * 11) % 101));
    for (const QByteArray& drawn : {slide(Paragraph), png(busy)}) {
        const QByteArray shown = pictureToShow(drawn, 480);
        ASSERT_TRUE(shown.startsWith("\xFF\xD8\xFF"));
        EXPECT_LE(shown.size(), LargestShownPicture);
        const QImage decoded = QImage::fromData(shown);
        EXPECT_EQ(decoded.width(), 480);
        EXPECT_EQ(decoded.height(), 360);
    }
}

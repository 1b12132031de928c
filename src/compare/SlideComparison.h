#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <optional>

namespace tallowmere {

// How alike two drawings of one slide are: as the office read the deck and as it read the
// stored result back.
struct SlideDifference
{
    // The structural similarity of the two (their mean over the slide): 1 when they are the
    // same, lower the more their shapes, edges and shades differ.
    double similarity = 1;
    // The same in the part of the slide where they differ most (one cell of a grid laid over
    // it), so that a small loss on a large plain slide is not averaged away.
    double leastSimilarPart = 1;
    // How much of the slide (a fraction of its pixels) the stored result draws in a shade that
    // no pixel near the same place (within a few pixels) has in the deck's drawing, or the other
    // way round: what moved, appeared or went, not what was only resampled or shifted a little.
    double changedArea = 0;
    // Where those pixels are, as fractions of the slide's width and height; empty when nowhere.
    QRectF where;

    // Whether a person would see the slide as changed: some pixels changed, and the structure
    // of the slide or of a part of it is less alike than noise makes it.
    bool looksDifferent() const;
};

// Compares the two pictures (PNG), the second brought to the first one's size where they
// differ; nothing when either is no picture.
std::optional<SlideDifference> compareSlidePictures(const QByteArray& asRead,
                                                    const QByteArray& asStored);

// The picture (PNG) made this many pixels wide, keeping its shape, as PNG; empty when it is no
// picture.
QByteArray scaledPicture(const QByteArray& png, int width);

// How well a picture shown to a person is kept (JPEG's quality, of 100): text stays legible.
// A picture larger than the size it may take is kept less well, down to the lowest quality,
// so that a slide's two pictures take at most 40 KB where they can (a photo or a textured
// background fills the slide).
inline constexpr int ShownPictureQuality = 55;
inline constexpr int LowestShownPictureQuality = 25;
inline constexpr qsizetype LargestShownPicture = 20 * 1024;

// The picture (PNG) made this many pixels wide, keeping its shape, with the part (fractions of
// its width and height) framed in red where one is given, as JPEG for a person to look at (see
// ShownPictureQuality); empty when it is no picture.
QByteArray pictureToShow(const QByteArray& png, int width, const QRectF& mark = {});

// Where on a slide the part is, in words ("at the top left", "in the middle", …).
QString placeOnSlide(const QRectF& part);

} // namespace tallowmere

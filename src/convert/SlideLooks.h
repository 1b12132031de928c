#pragma once

#include "MigrationWarning.h"
#include "OfficeSuite.h"
#include "ShownSlide.h"

#include <QMap>
#include <QRectF>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace tallowmere {

// The office's drawings of a document's slides, as files in a folder of ours.
struct SlideDrawings
{
    QStringList pictures;
    // Why not every slide was drawn, in the user's words; empty when every one was.
    QString endedEarly;
};

// How wide each slide is drawn, and how many slides of a deck are drawn at most.
inline constexpr int SlidePictureWidth = 640;
inline constexpr int MostSlidesDrawn = 2000;

// Draws the document's slides into the folder (as "read-1.png", … or "stored-1.png", … by the
// prefix), one office call each, until all are drawn, the time is up, the run is stopped or a
// call fails. Never throws: what ended it early is said.
SlideDrawings drawSlides(OfficeDocument& document, int slides, const QString& folder,
                         const QString& prefix, std::chrono::steady_clock::time_point deadline,
                         const std::stop_token& stop);

// The drawing of the first slide made this many pixels wide (PNG), for the result's preview
// image; empty when it was not drawn.
QByteArray firstSlidePicture(const SlideDrawings& drawn, int width);
// The same as a picture to look at (JPEG).
QByteArray firstSlideShown(const SlideDrawings& drawn, int width);

// The slides compared one by one, as read and as stored.
struct LookComparison
{
    // Each slide's similarity (1 the same), in order, for as many slides as both sides drew.
    QList<double> similarity;
    // A looks-different warning naming the slides that differ, and an unchecked one when not
    // every slide could be compared.
    QList<MigrationWarning> warnings;
    // Where each slide that differs changed (fractions of the slide), by its number (from 1).
    QMap<int, QRectF> changedParts;
};

// Draws the slide of this index (from 0) again from the deck and from the stored result, one
// right after the other; the two pictures, or nothing when either could not be drawn.
using DrawAgain = std::function<std::optional<std::pair<QString, QString>>(int slide)>;

// A slide that looks different is drawn again (twice at most) and compared anew, so that what
// changes with the clock between the two drawings (time fields) is drawn alike.
LookComparison compareLooks(const SlideDrawings& asRead, const SlideDrawings& asStored,
                            const DrawAgain& drawAgain = {});

// The slides the warnings name (each once, in order, at most MostSlidesShown), as drawn on
// both sides; a slide that either side did not draw is left out.
QList<ShownSlide> slidesToShow(const QList<MigrationWarning>& warnings, const SlideDrawings& asRead,
                               const SlideDrawings& asStored,
                               const QMap<int, QRectF>& changedParts);

// Says in the looks-different warning what the other warnings name on the same slides (its
// SmartArt laid out anew, objects kept as pictures, …): the likely cause of what changed.
void nameLikelyCauses(QList<MigrationWarning>& warnings);

} // namespace tallowmere

#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>

namespace tallowmere {

// A slide as a person compares it: drawn as the office read the deck and as it read the stored
// result back (JPEG, ShownSlideWidth wide), the part that changed framed on the second.
struct ShownSlide
{
    int slide = 0; // from 1
    QByteArray asRead;
    QByteArray asStored;

    bool operator==(const ShownSlide&) const = default;
};

// How wide a slide is shown, and how many slides of a deck are shown at most.
inline constexpr int ShownSlideWidth = 480;
inline constexpr int MostSlidesShown = 12;

// The slides as a report line carries them: each its number and its two pictures in base64,
// so that a page drawn later from the report, or from the reports of a run shared out, shows
// them with nothing beside the report.
QJsonArray shownSlidesJson(const QList<ShownSlide>& slides);

// A picture as a report line carries it (base64), and back: a JPEG or a PNG file of a sensible
// size (a report may be anyone's); empty when it is not one.
QString reportPictureText(const QByteArray& picture);
QByteArray reportPicture(const QJsonValue& value);

// The slides of a report line's array (a report may be anyone's): only entries with a slide
// number and two JPEG pictures of a sensible size, at most MostSlidesShown of them.
QList<ShownSlide> shownSlidesFrom(const QJsonArray& array);

} // namespace tallowmere

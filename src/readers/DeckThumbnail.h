#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallowmere {

// A picture of a deck's first slide that the deck carries, as the program that saved it drew
// it, in a form a web browser shows.
struct Thumbnail
{
    QByteArray bytes;
    QString suffix; // "jpg", "png" or "bmp"
    // What the deck's picture is when it is in a form no browser shows ("a Windows metafile"),
    // with no bytes.
    QString unshown;
    // A Windows metafile's own bytes (a metafile or an enhanced one, as a file of its kind), for
    // an office to draw.
    QByteArray metafile;
};

// A thumbnail larger than this is no thumbnail (they are a few kilobytes).
inline constexpr qint64 MostThumbnail = 4 << 20;

// The picture a deck or result carries: an Office Open XML package's docProps/thumbnail.jpeg
// (or .png), an OpenDocument package's Thumbnails/thumbnail.png, or the device-independent
// bitmap in a compound file's summary information (a PowerPoint 97 deck's). One a browser cannot
// show (a Windows metafile, a Macintosh PICT) is said, not carried; nothing when it has none or
// it is damaged.
std::optional<Thumbnail> deckThumbnail(const QString& path, ReadBudget& budget);
std::optional<Thumbnail> deckThumbnail(int descriptor, qint64 size, ReadBudget& budget);

// The picture in the bytes of a "\5SummaryInformation" stream, made a BMP file.
std::optional<Thumbnail> summaryThumbnail(const QByteArray& summary);

} // namespace tallowmere

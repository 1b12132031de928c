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

// The picture, by its first bytes, where it is of a kind every browser shows (JPEG, PNG).
std::optional<Thumbnail> browserPicture(QByteArray bytes);

// Whether a package member is a place where packages keep that picture; and the picture taken
// from such a member into what was found so far (the first a browser shows wins over a
// metafile), for a reader that visits the package's members anyway.
bool isThumbnailMember(const QByteArray& name);
void takeThumbnailMember(std::optional<Thumbnail>& found, const QByteArray& name,
                         const QByteArray& content);

// The picture in the bytes of a "\5SummaryInformation" stream, made a BMP file.
std::optional<Thumbnail> summaryThumbnail(const QByteArray& summary);

} // namespace tallowmere

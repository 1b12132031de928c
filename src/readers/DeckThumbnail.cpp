/*
 * Finds the small preview picture a deck carries and returns it either as an image a browser can
 * show or as a named format it cannot, with the metafile bytes where they can be had. The first
 * bytes of the file choose the route: a zip package hands its thumbnail members one by one to a
 * shared result, while a compound file gives up its summary stream, whose thumbnail property is
 * unpacked by offset. Every route yields nothing when no usable picture turns up.
 */
#include "DeckThumbnail.h"

#include "CompoundFile.h"
#include "FileBytes.h"
#include "PresentationPackage.h"

namespace tallowmere {

namespace {

// The visitor folds each matching member into one result, so the package's order decides between
// pictures of equal standing.
std::optional<Thumbnail> packageThumbnail(int descriptor, qint64 size, ReadBudget& budget)
{
    std::optional<Thumbnail> found;
    visitPackageMembers(
        descriptor, size, isThumbnailMember,
        [&](const QByteArray& name, const QByteArray& content) {
            takeThumbnailMember(found, name, content);
        },
        budget);
    return found;
}

} // namespace

// Judges by leading bytes, not by a name, so a member called .png that holds a JPEG is labelled
// jpg. Each test comes before the move that empties the bytes.
std::optional<Thumbnail> browserPicture(QByteArray bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return Thumbnail{std::move(bytes), QStringLiteral("jpg"), {}, {}};
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return Thumbnail{std::move(bytes), QStringLiteral("png"), {}, {}};
    return std::nullopt;
}

bool isThumbnailMember(const QByteArray& name)
{
    // Where Office (docProps) and the office suites (Thumbnails) keep it.
    static const QList<QByteArray> places = {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpg",
                                             "docProps/thumbnail.png",  "Thumbnails/thumbnail.png",
                                             "docProps/thumbnail.wmf",  "docProps/thumbnail.emf"};
    // The match is exact and case-sensitive.
    return places.contains(name);
}

void takeThumbnailMember(std::optional<Thumbnail>& found, const QByteArray& name,
                         const QByteArray& content)
{
    // A picture that can be shown is final, but a metafile, marked by its non-empty unshown text,
    // gives way to a later member. Oversized content leaves the result as it was.
    if ((found && found->unshown.isEmpty()) || content.size() > MostThumbnail)
        return;
    if (name.endsWith(".wmf") || name.endsWith(".emf"))
        found = Thumbnail{{}, {}, QStringLiteral("a Windows metafile"), content};
    else if (std::optional<Thumbnail> shown = browserPicture(content))
        found = shown;
}

std::optional<Thumbnail> summaryThumbnail(const QByteArray& summary)
{
    // The thumbnail property holds clipboard data: its size (of what follows), the clipboard's
    // kind (-1: a Windows clipboard format) and the format; a device-independent bitmap is a
    // BMP file without its 14-byte file header.
    constexpr quint32 ThumbnailProperty = 0x11;
    constexpr quint32 TypeClipboard = 0x47;
    constexpr quint32 WindowsClipboard = 0xFFFFFFFF;
    constexpr quint32 DeviceIndependentBitmap = 8;
    constexpr quint32 MacintoshClipboard = 0xFFFFFFFE;
    constexpr quint32 Metafile = 3;
    constexpr quint32 EnhancedMetafile = 14;
    const std::optional<qsizetype> at = propertyValueAt(summary, ThumbnailProperty);
    // The 16 bytes cover type, size, kind and format at offsets 0, 4, 8 and 12, so the reads below
    // stay inside the summary.
    if (!at || *at + 16 > summary.size() || longWord(summary, *at) != TypeClipboard)
        return std::nullopt;
    const quint32 clipboard = longWord(summary, *at + 8);
    const quint32 format = longWord(summary, *at + 12);
    if (clipboard == WindowsClipboard && (format == Metafile || format == EnhancedMetafile)) {
        // A metafile comes after the 8 bytes of its clipboard header (its mapping mode and
        // extent); an enhanced metafile is whole.
        const qint64 header = format == Metafile ? 8 : 0;
        // The stored size counts the kind and format too, hence the 8: a size of 1016 leaves 1000
        // bytes for a metafile. Widening first lets a size that is too small go negative and fail
        // the check below, not wrap round.
        const qint64 length = qint64(longWord(summary, *at + 4)) - 8 - header;
        const qsizetype start = *at + 16 + header;
        // Stays empty when the length does not fit; the result still says which kind of picture
        // was there.
        QByteArray metafile;
        if (length > 0 && length <= MostThumbnail && start + length <= summary.size())
            metafile = summary.mid(start, length);
        return Thumbnail{{}, {}, QStringLiteral("a Windows metafile"), metafile};
    }
    if (clipboard == MacintoshClipboard)
        return Thumbnail{{}, {}, QStringLiteral("a Macintosh PICT picture"), {}};
    if (clipboard != WindowsClipboard || format != DeviceIndependentBitmap)
        return std::nullopt;
    const qint64 length = qint64(longWord(summary, *at + 4)) - 8;
    const qsizetype start = *at + 16;
    constexpr qint64 InfoHeader = 40;
    // At least 40 bytes are required, so the header fields read below, up to offset 35, exist.
    if (length < InfoHeader || length > MostThumbnail || start + length > summary.size())
        return std::nullopt;
    const QByteArray bitmap = summary.mid(start, length);
    const quint32 headerSize = longWord(bitmap, 0);
    const quint16 bitsPerPixel = word(bitmap, 14);
    const quint32 compression = longWord(bitmap, 16);
    quint32 colours = longWord(bitmap, 32);
    // Zero means a full colour table at these depths: 8 bits per pixel gives 256 entries.
    if (colours == 0 && bitsPerPixel <= 8)
        colours = 1U << bitsPerPixel;
    constexpr quint32 BitFields = 3;
    // Only the 40-byte header is followed by separate masks, three of 4 bytes.
    const qint64 masks = headerSize == InfoHeader && compression == BitFields ? 12 : 0;
    // Offset of the pixels from the start of the BMP file: 14 + 40 + 4 * 256 = 1078 for 256
    // colours, or 54 for 24 bits without a table.
    const qint64 pixels = 14 + qint64(headerSize) + masks + 4 * qint64(colours);
    // At least one byte must remain after the headers and table.
    if (headerSize < InfoHeader || bitsPerPixel == 0 || pixels - 14 >= length)
        return std::nullopt;
    // Two letters and three 4-byte fields make up the 14-byte file header: total size, reserved
    // zero and pixel offset.
    QByteArray file("BM");
    appendLongWord(file, quint32(14 + length));
    appendLongWord(file, 0);
    appendLongWord(file, quint32(pixels));
    return Thumbnail{file + bitmap, QStringLiteral("bmp"), {}, {}};
}

std::optional<Thumbnail> deckThumbnail(int descriptor, qint64 size, ReadBudget& budget)
{
    const QByteArray start = readBytesAt(descriptor, 0, 8, budget);
    if (start.startsWith("PK"))
        return packageThumbnail(descriptor, size, budget);
    // All 8 bytes must match, so a shorter file falls through to no picture.
    if (start == QByteArray(CompoundFileSignature, 8)) {
        const std::optional<QByteArray> summary =
            compoundStream(descriptor, size,
                           QStringLiteral("\x05"
                                          "SummaryInformation"),
                           MostThumbnail, budget);
        if (summary)
            return summaryThumbnail(*summary);
    }
    return std::nullopt;
}

std::optional<Thumbnail> deckThumbnail(const QString& path, ReadBudget& budget)
{
    return withRegularFile(
        path, [&](int descriptor, qint64 size) { return deckThumbnail(descriptor, size, budget); });
}

} // namespace tallowmere

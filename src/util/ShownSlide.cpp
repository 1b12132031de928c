/*
 * Writes compared slides as JSON with their pictures in base64, and reads them back, keeping only
 * entries that pass every check. reportPicture answers a bad picture with an empty array, which
 * then fails shownSlidesFrom's JPEG test, so one bad picture drops its whole slide.
 */
#include "ShownSlide.h"

#include <QJsonObject>

namespace tallowmere {

namespace {

// Far more than a picture the program puts in a report line takes.
constexpr qsizetype LargestReportPicture = qsizetype(2) << 20;

bool isJpeg(const QByteArray& picture)
{
    return picture.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

} // namespace

QByteArray reportPicture(const QJsonValue& value)
{
    const QString text = value.toString();
    // Base64 makes four characters of three bytes, so 2097152 bytes allow 2796206 characters,
    // padding included. Testing the text first spares decoding an oversized one.
    if (text.size() > LargestReportPicture * 4 / 3 + 4)
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !(isJpeg(*decoded) || (*decoded).startsWith("\x89PNG\r\n\x1A\n")))
        return {};
    return *decoded;
}

QString reportPictureText(const QByteArray& picture)
{
    return QString::fromLatin1(picture.toBase64());
}

QJsonArray shownSlidesJson(const QList<ShownSlide>& slides)
{
    QJsonArray array;
    for (const ShownSlide& slide : slides)
        array.append(QJsonObject{{QStringLiteral("slide"), slide.slide},
                                 {QStringLiteral("as-read"), reportPictureText(slide.asRead)},
                                 {QStringLiteral("as-stored"), reportPictureText(slide.asStored)}});
    return array;
}

QList<ShownSlide> shownSlidesFrom(const QJsonArray& array)
{
    QList<ShownSlide> slides;
    for (const QJsonValue& value : array) {
        // Counts the slides kept, so refused entries use up no places.
        if (slides.size() == MostSlidesShown)
            break;
        const QJsonObject object = value.toObject();
        const ShownSlide slide{object.value(QStringLiteral("slide")).toInt(),
                               reportPicture(object.value(QStringLiteral("as-read"))),
                               reportPicture(object.value(QStringLiteral("as-stored")))};
        // A missing or non-numeric slide number reads as 0 and is refused. reportPicture also
        // passes PNG, hence the second JPEG test.
        if (slide.slide > 0 && isJpeg(slide.asRead) && isJpeg(slide.asStored))
            slides.append(slide);
    }
    return slides;
}

} // namespace tallowmere

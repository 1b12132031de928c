#include "SlideLooks.h"

#include "DeckSurvey.h"
#include "SlideComparison.h"

#include <QDir>
#include <QFile>

namespace tallowmere {

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SlideDrawings drawSlides(OfficeDocument& document, int slides, const QString& folder,
                         const QString& prefix, std::chrono::steady_clock::time_point deadline,
                         const std::stop_token& stop)
{
    SlideDrawings drawn;
    for (int index = 0; index < slides; ++index) {
        if (index >= MostSlidesDrawn) {
            drawn.endedEarly =
                QStringLiteral("only the first %1 slides were compared").arg(MostSlidesDrawn);
            break;
        }
        if (stop.stop_requested()) {
            drawn.endedEarly = QStringLiteral("the run was stopped");
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            drawn.endedEarly = QStringLiteral("drawing the slides took longer than the file's "
                                              "time limit");
            break;
        }
        const QString file = QDir(folder).filePath(
            prefix + QLatin1Char('-') + QString::number(index + 1) + QStringLiteral(".png"));
        try {
            if (!document.drawSlide(index, file, SlidePictureWidth)) {
                drawn.endedEarly =
                    QStringLiteral("the office did not draw slide %1").arg(index + 1);
                break;
            }
        } catch (const Failure& failure) {
            drawn.endedEarly = QStringLiteral("the office could not draw slide %1: %2")
                                   .arg(QString::number(index + 1), failure.description());
            break;
        }
        drawn.pictures.append(file);
    }
    return drawn;
}

QByteArray firstSlidePicture(const SlideDrawings& drawn, int width)
{
    return drawn.pictures.isEmpty() ? QByteArray()
                                    : scaledPicture(contentOf(drawn.pictures.first()), width);
}

LookComparison compareLooks(const SlideDrawings& asRead, const SlideDrawings& asStored,
                            const DrawAgain& drawAgain)
{
    LookComparison compared;
    QList<int> differing;
    QStringList places;
    QStringList uncompared;
    const qsizetype both = std::min(asRead.pictures.size(), asStored.pictures.size());
    for (qsizetype slide = 0; slide < both; ++slide) {
        std::optional<SlideDifference> difference = compareSlidePictures(
            contentOf(asRead.pictures[slide]), contentOf(asStored.pictures[slide]));
        // What the clock shows (a time field) differs between two drawings made apart: a slide
        // that differs is drawn again from both, one right after the other, and compared anew.
        for (int again = 0; difference && difference->looksDifferent() && drawAgain && again < 2;
             ++again) {
            const std::optional<std::pair<QString, QString>> redrawn = drawAgain(int(slide));
            if (!redrawn)
                break;
            difference =
                compareSlidePictures(contentOf(redrawn->first), contentOf(redrawn->second));
        }
        if (!difference) {
            // A drawing that is no picture is not compared, and said so below.
            compared.similarity.append(0);
            uncompared.append(QString::number(slide + 1));
            continue;
        }
        compared.similarity.append(difference->similarity);
        if (!difference->looksDifferent())
            continue;
        differing.append(int(slide) + 1);
        const QString place = placeOnSlide(difference->where);
        places.append(
            QString::number(slide + 1) +
            (place.isEmpty() ? QString() : QStringLiteral(" (") + place + QLatin1Char(')')));
    }
    if (!differing.isEmpty())
        compared.warnings.append(
            {QString::fromLatin1(warning_kind::LooksDifferent),
             counted(differing.size(), "1 slide looks different once stored: slide ",
                     "%1 slides look different once stored: slides ") +
                 places.join(QStringLiteral(", ")) +
                 QStringLiteral(". Compare them with the original."),
             differing});
    QString unchecked = !asRead.endedEarly.isEmpty() ? asRead.endedEarly : asStored.endedEarly;
    if (unchecked.isEmpty() && !uncompared.isEmpty())
        unchecked = QStringLiteral("the office's drawing of slide %1 is no picture")
                        .arg(uncompared.join(QStringLiteral(", ")));
    if (unchecked.isEmpty() && asRead.pictures.size() != asStored.pictures.size())
        unchecked = QStringLiteral("the stored result has %1 slides where the deck has %2")
                        .arg(asStored.pictures.size())
                        .arg(asRead.pictures.size());
    if (!unchecked.isEmpty())
        compared.warnings.append(
            {QString::fromLatin1(warning_kind::Unchecked),
             QStringLiteral("Not every slide's look was compared with the stored result's (") +
                 unchecked + QStringLiteral("); compare the rest with the original.")});
    return compared;
}

} // namespace tallowmere

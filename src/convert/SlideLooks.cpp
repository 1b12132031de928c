/*
 * Draws a deck's slides to PNG files, compares the pictures of the deck as read with those of the
 * stored result, and turns what differs into warnings. Two SlideDrawings, one for each side, go
 * into compareLooks; its warnings and changed parts then feed slidesToShow, which picks the pairs
 * of pictures to show. nameLikelyCauses works on a list that holds the look warning together with
 * the conversion's other warnings, since it links them by slide number. The functions keep no run
 * state between calls: what passes between them is file paths, and the files must still exist when
 * the pictures are compared or shown.
 */
#include "SlideLooks.h"

#include "DeckSurvey.h"
#include "SlideComparison.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <set>

namespace tallowmere {

namespace {

// A file that can't be opened gives the same empty array as an empty file, so callers see "no
// picture" rather than an error.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The pictures form an unbroken run from the first slide, so the entry at position i is slide i +
// 1, which the functions below rely on. That is why the first slide that can't be drawn ends the
// loop instead of being skipped. An empty endedEarly means that all the slides asked for were
// drawn.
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
        // Looked at between slides only: a drawing already under way is not cut short here, so the
        // function can return somewhat after the deadline.
        if (std::chrono::steady_clock::now() > deadline) {
            drawn.endedEarly = QStringLiteral("drawing the slides took longer than the file's "
                                              "time limit");
            break;
        }
        // File names count from 1 while drawSlide counts from 0: index 0 with prefix "a" gives
        // "a-1.png". Two sets drawn into one folder need different prefixes, or they would share
        // file names.
        const QString file = QDir(folder).filePath(
            prefix + QLatin1Char('-') + QString::number(index + 1) + QStringLiteral(".png"));
        // Both a false return and a Failure keep the slides drawn so far and become the reason for
        // ending early; other exceptions pass through to the caller.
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

QByteArray firstSlideShown(const SlideDrawings& drawn, int width)
{
    return drawn.pictures.isEmpty() ? QByteArray()
                                    : pictureToShow(contentOf(drawn.pictures.first()), width);
}

// Compares the slides both sides have, and puts what could not be compared into a warning of its
// own, so a partial comparison never passes for a full one. Both warnings can come from one call.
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
            // At most two redraws, ending as soon as a pair looks alike. Without a new pair the
            // last difference stands; a new pair that can't be compared moves the slide to the
            // uncompared ones.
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
        compared.changedParts.insert(int(slide) + 1, difference->where);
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
    // One reason is given, the first that applies. The slide counts come last because they tell
    // something about the decks only when neither drawing ended early. With 12 slides read and 10
    // stored, the first 10 are compared and the warning gives both counts.
    QString unchecked = !asRead.endedEarly.isEmpty() ? asRead.endedEarly : asStored.endedEarly;
    if (unchecked.isEmpty() && !uncompared.isEmpty())
        unchecked = QStringLiteral("the office's drawing of slide %1 is no picture")
                        .arg(uncompared.join(QStringLiteral(", ")));
    if (unchecked.isEmpty() && asRead.pictures.size() != asStored.pictures.size())
        unchecked = QStringLiteral("the stored result has %1 slides where the deck has %2")
                        .arg(asStored.pictures.size())
                        .arg(asRead.pictures.size());
    // No slide numbers go with this warning, so slidesToShow picks no slides on its account.
    if (!unchecked.isEmpty())
        compared.warnings.append(
            {QString::fromLatin1(warning_kind::Unchecked),
             QStringLiteral("Not every slide's look was compared with the stored result's (") +
                 unchecked + QStringLiteral("); compare the rest with the original.")});
    return compared;
}

QList<ShownSlide> slidesToShow(const QList<MigrationWarning>& warnings, const SlideDrawings& asRead,
                               const SlideDrawings& asStored, const QMap<int, QRectF>& changedParts)
{
    // The set sorts the slides and drops repeats: warnings naming 7, 2 and 2, 9 give 2, 7, 9, so
    // the lowest numbers are shown first when there are more than the limit.
    std::set<int> named;
    for (const MigrationWarning& warning : warnings)
        named.insert(warning.slides.cbegin(), warning.slides.cend());
    QList<ShownSlide> shown;
    for (const int slide : named) {
        // Counts the pairs kept, so a slide passed over below does not use up a place.
        if (shown.size() == MostSlidesShown)
            break;
        // Slide numbers count from 1 and the lists from 0. A slide named by a warning may lie past
        // the last one drawn on either side; with 8 stored drawings, slide 9 is passed over.
        if (slide < 1 || slide > asRead.pictures.size() || slide > asStored.pictures.size())
            continue;
        // A slide named by another kind of warning may have no changed part; value() then gives a
        // null rectangle.
        ShownSlide pair{slide,
                        pictureToShow(contentOf(asRead.pictures[slide - 1]), ShownSlideWidth),
                        pictureToShow(contentOf(asStored.pictures[slide - 1]), ShownSlideWidth,
                                      changedParts.value(slide))};
        if (!pair.asRead.isEmpty() && !pair.asStored.isEmpty())
            shown.append(pair);
    }
    return shown;
}

// Adds a sentence to the first look warning's text and leaves the other warnings as they are. A
// second call on the same list would add the sentence again.
void nameLikelyCauses(QList<MigrationWarning>& warnings)
{
    // What the program knows it changed on a slide that a person sees: the kinds that explain a
    // slide drawn differently, in words.
    static const QMap<QString, QString> causes = {
        {QString::fromLatin1(warning_kind::SmartArt), QStringLiteral("its SmartArt laid out anew")},
        {QString::fromLatin1(warning_kind::ObjectsAsPictures),
         QStringLiteral("objects kept as pictures")},
        {QString::fromLatin1(warning_kind::Charts), QStringLiteral("charts drawn anew")},
        {QString::fromLatin1(warning_kind::EmbeddedObjects), QStringLiteral("embedded objects")},
        {QString::fromLatin1(warning_kind::LinkedObjects), QStringLiteral("linked objects")},
        {QString::fromLatin1(warning_kind::ActiveX), QStringLiteral("controls")},
        {QString::fromLatin1(warning_kind::Ink), QStringLiteral("ink")},
        {QString::fromLatin1(warning_kind::TextMissing), QStringLiteral("text missing")},
        {QString::fromLatin1(warning_kind::ContentMissing), QStringLiteral("content missing")},
        {QString::fromLatin1(warning_kind::OutsideFiles),
         QStringLiteral("pictures or files outside the deck")},
    };
    const auto looks = std::find_if(warnings.begin(), warnings.end(), [](const auto& warning) {
        return warning.kind == QLatin1String(warning_kind::LooksDifferent);
    });
    if (looks == warnings.end())
        return;
    QStringList said;
    QStringList kindsSaid;
    // The loop only reads the list, since adding to or removing from it could invalidate the
    // iterator held in looks.
    for (const MigrationWarning& other : std::as_const(warnings)) {
        // A kind that is not in the table gives an empty cause and is passed over; this includes
        // the look warning itself.
        const QString cause = causes.value(other.kind);
        QStringList slides;
        for (const int slide : other.slides)
            if (looks->slides.contains(slide))
                slides.append(QString::number(slide));
        if (cause.isEmpty() || slides.isEmpty() || kindsSaid.contains(other.kind))
            continue;
        // Noted only once a cause is said, so a warning that shares no slide does not keep a later
        // one of its kind from being named. If slides 2 and 5 look different and a chart warning
        // names 2 and 3, the text gains "charts drawn anew on slide 2".
        kindsSaid.append(other.kind);
        said.append(
            cause +
            (slides.size() == 1 ? QStringLiteral(" on slide ") : QStringLiteral(" on slides ")) +
            slides.join(QStringLiteral(", ")));
    }
    if (!said.isEmpty())
        looks->text +=
            QStringLiteral(" Likely cause: ") + said.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace tallowmere

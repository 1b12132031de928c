#pragma once

#include "ContentReceipt.h"
#include "DeckThumbnail.h"
#include "MigrationWarning.h"
#include "ShownSlide.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tallowmere {

// The steps of one file, in the order they are taken: naming where its result goes, then the
// office's.
enum class ConversionStep { Output, ServiceManager, Desktop, Load, Store, Close };

// Why an office call failed, where that matters: the office overran its time limit or its
// memory ceiling and was ended, or it stopped (crashed or was killed) during the call.
enum class OfficeCause { TimedOut, OverMemory, Stopped };

// What became of one file in the engine: how it ended, what its result does not keep, what the
// deck and the result hold and, when the looks were compared, the slides to show.
struct FileOutcome
{
    // NotStarted: a stop came before the file was begun; Stopped: a stop ended it half-way
    // (nothing of it is left). Both are "not done".
    enum class Status { NotStarted, Converted, UpToDate, Failed, Stopped };
    Status status = Status::NotStarted;
    // The first step that failed and why, in the user's words (when Failed).
    ConversionStep failedStep = ConversionStep::Load;
    QString error;
    // A close that failed after the result was complete: the result stands, this says why the
    // document could not be closed.
    QString closeError;
    int slides = 0;
    double seconds = 0;
    // Of those, the office's load and store calls (the rest is the office's start, the checks,
    // the other calls and the result's validation and rename).
    double loadSeconds = 0;
    double storeSeconds = 0;
    // How many times the office was given the file: a second time after a crash or a hang.
    int attempts = 1;
    // What the result does not keep as the deck had it (when Converted).
    QList<MigrationWarning> warnings;
    // What the deck's slides hold and what its result's hold, counted by the same rules (when
    // Converted with warnings looked for; the deck's only for decks the receipt reads). Read
    // back from a report, they hold the counts it gives (see SlideReceipt::linesOnlyCounted).
    std::optional<ContentReceipt> sourceReceipt;
    std::optional<ContentReceipt> resultReceipt;
    // How alike each slide looks as stored and as read (1 the same), in order, when the looks
    // were compared.
    QList<double> slideSimilarity;
    // The slides the warnings name, drawn as read and as stored, for a person to compare (when
    // the looks were compared).
    QList<ShownSlide> slidesShown;
    // The deck's own picture of its first slide (PNG), drawn by the office where the deck keeps
    // it as a Windows metafile, which no browser shows (when the looks were compared).
    QByteArray sourcePicture;
    // The result's first slide as stored (JPEG, as wide as a preview), where the result carries
    // no preview image of its own (--no-preview) and the looks were compared: so that the page
    // shows a picture of every result.
    QByteArray resultPicture;
    // The pictures of the first slide that the deck and its result carry, as the conversion
    // read them, for a page drawn from this run (a report line does not carry them: a page
    // drawn from a report reads them from the files). None where they were not read.
    struct CarriedPictures
    {
        std::optional<Thumbnail> deck;
        std::optional<Thumbnail> result;
        qint64 bytes() const
        {
            return (deck ? deck->bytes.size() : 0) + (result ? result->bytes.size() : 0);
        }
    };
    std::optional<CarriedPictures> carriedPictures;
    // Why the office failed, when it crashed, hung or grew too large.
    std::optional<OfficeCause> officeCause;

    bool failed() const { return status == Status::Failed; }
    bool notDone() const { return status == Status::NotStarted || status == Status::Stopped; }
};

} // namespace tallowmere

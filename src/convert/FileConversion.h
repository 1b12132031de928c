#pragma once

#include "ContentReceipt.h"
#include "EngineDefaults.h"
#include "MigrationWarning.h"
#include "OfficeSuite.h"
#include "ReadBudget.h"
#include "ShownSlide.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

namespace tallowmere {

// The steps of one file, in the order they are taken: naming where its result goes, then the
// office's.
enum class ConversionStep { Output, ServiceManager, Desktop, Load, Store, Close };

struct FileOutcome;

struct ConversionSettings
{
    // Embed the preview image (Thumbnails/thumbnail.png) that file managers show.
    bool preview = true;
    // Leave a result that is already up to date (see isUpToDate) as it is.
    bool skipUpToDate = false;
    // Never write over a result that records another source (batch mode decides names so
    // that this does not happen; this keeps a share that runs at the same time from doing it).
    bool keepResultsOfOtherSources = false;
    // Tell what the result does not keep (FileOutcome::warnings). Off only to measure what
    // looking costs; the check that a result holds all it shows is made either way.
    bool warnings = true;
    // How long one look into the source or a result may take (the office's calls have the same
    // limit of their own).
    int lookSeconds = engine_defaults::CallTimeoutSeconds;
    // Have the office draw every slide as it read the deck and as it reads the stored result
    // back, and compare the two (FileOutcome::slideSimilarity, and a looks-different warning).
    bool checkLook = false;
    // The kinds of warning the run takes for losses (batch mode's strict mode): none when
    // unset, every kind when empty.
    std::optional<QStringList> lossKinds;

    // The distinct kinds of the outcome's warnings that are losses, in the order first met.
    QStringList lossesIn(const FileOutcome& outcome) const;
};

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
    // Converted with warnings looked for; the deck's only for Office Open XML decks).
    std::optional<ContentReceipt> sourceReceipt;
    std::optional<ContentReceipt> resultReceipt;
    // How alike each slide looks as stored and as read (1 the same), in order, when the looks
    // were compared (ConversionSettings::checkLook).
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
    // Why the office failed, when it crashed, hung or grew too large.
    std::optional<OfficeFailure::Cause> officeCause;

    bool failed() const { return status == Status::Failed; }
    bool notDone() const { return status == Status::NotStarted || status == Status::Stopped; }
};

// One file to convert and where its result goes.
struct BatchJob
{
    QString source;
    QString output;
};

// A budget for one look into a file of this conversion: the run's stop and the look's time limit.
ReadBudget lookBudget(const ConversionSettings& settings, std::stop_token stop = {});

// True when the output is a complete presentation that records this very source, as it is now
// (its path, size and modification time). False too when the look ran out of its budget.
bool isUpToDate(const QString& source, const QString& output, ReadBudget budget = {}) noexcept;

// What a run does with a file before any office is asked, and why.
struct FilePlan
{
    enum class Decision { Convert, UpToDate, Fail };
    Decision decision = Decision::Convert;
    // Why it fails, in the user's words (when Fail).
    QString reason;
};

// The decision convertFile makes before it asks an office, by the same checks in the same order
// (an up-to-date result, then the source and where its result goes), without writing anything:
// what a dry run says. A file the stop interrupts is planned for conversion.
FilePlan planFile(const QString& source, const QString& output,
                  const ConversionSettings& settings = {}, std::stop_token stop = {});

// Converts one file: checks the source, opens it hidden, makes sure it is a presentation,
// records which source it is made from, stores it in the OpenDocument presentation format
// through a StagedOutput, and closes it. A file whose office crashed or did not answer is tried
// once more in a fresh office before it is reported.
// The stop: stopped before the file begins, it comes back NotStarted; a call that fails once
// it is stopped (the stop ends the office's call, see OfficePool) leaves the file Stopped, not
// failed, and it is not tried again.
// Never throws; never leaves anything but a complete result under the output's name.
FileOutcome convertFile(OfficeSuite& office, const QString& source, const QString& output,
                        const ConversionSettings& settings = {}, std::stop_token stop = {});

} // namespace tallowmere

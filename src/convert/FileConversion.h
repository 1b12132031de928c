#pragma once

#include "EngineDefaults.h"
#include "FileOutcome.h"
#include "OfficeSuite.h"
#include "ReadBudget.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

namespace tallowmere {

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

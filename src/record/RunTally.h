#pragma once

#include "FileOutcome.h"

#include <QString>

namespace tallowmere {

// How the files of a run ended, counted in this one place for both front ends.
struct RunTally
{
    int converted = 0;
    // Of those, the decks whose results do not keep everything (see MigrationWarning).
    int withWarnings = 0;
    // Of those, the decks whose warnings the run takes for losses (ConversionSettings::lossKinds).
    int withLosses = 0;
    int upToDate = 0;
    int failed = 0;
    int notDone = 0; // left by a stop

    // The file's outcome; whether the run took its warnings for losses.
    void count(const FileOutcome& outcome, bool withLoss = false)
    {
        switch (outcome.status) {
        case FileOutcome::Status::Converted:
            ++converted;
            withWarnings += outcome.warnings.isEmpty() ? 0 : 1;
            withLosses += withLoss ? 1 : 0;
            break;
        case FileOutcome::Status::UpToDate:
            ++upToDate;
            break;
        case FileOutcome::Status::Failed:
            ++failed;
            break;
        case FileOutcome::Status::NotStarted:
        case FileOutcome::Status::Stopped:
            ++notDone;
            break;
        }
    }
    int ended() const { return converted + upToDate + failed + notDone; }
    // "N converted", with " (N with warnings)" when some were, and ", N up to date" when asked
    // and some were: how both front ends begin their summary.
    QString convertedText(bool withUpToDate = false) const
    {
        QString text = QStringLiteral("%1 converted").arg(converted);
        if (withWarnings > 0)
            text += QStringLiteral(" (%1 with warnings)").arg(withWarnings);
        if (withUpToDate && upToDate > 0)
            text += QStringLiteral(", %1 up to date").arg(upToDate);
        return text;
    }
    // Files that really ended, not those a stop left.
    int done() const { return converted + upToDate + failed; }
};

} // namespace tallowmere

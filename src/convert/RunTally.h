#pragma once

#include "FileConversion.h"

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

    void count(const FileOutcome& outcome, const ConversionSettings& settings = {})
    {
        switch (outcome.status) {
        case FileOutcome::Status::Converted:
            ++converted;
            withWarnings += outcome.warnings.isEmpty() ? 0 : 1;
            withLosses += settings.lossesIn(outcome).isEmpty() ? 0 : 1;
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

#pragma once

#include "ReadBudget.h"

#include <QString>
#include <functional>
#include <optional>

namespace tallowmere {

// Throws Failure with one of the failure texts when the source cannot be converted: missing, a
// folder, unreadable, empty, a password-protected Office Open XML package, or, by its content,
// not a PowerPoint presentation at all. The look into its content runs on the budget: a stop
// throws LookEnded; a file whose tables loop, ask for too much or take too long is no sure
// refusal (the office may read what our look cannot), so it is handed on, and why the look
// ended is returned. A deck to convert is then looked into by the further look, when given, on
// the same descriptor (what the deck holds is read from the file that was checked, in one open);
// why that look ended early is returned too.
std::optional<LookEnd>
checkSource(const QString& path, ReadBudget& budget,
            const std::function<void(int descriptor, qint64 size)>& furtherLook = {});
// The text for a load that failed: a password-protected PowerPoint 97 file reads as such,
// anything else as damaged (with the office's own detail, when it gave one).
QString loadFailureText(const QString& source, const QString& officeDetail, ReadBudget& budget);

} // namespace tallowmere

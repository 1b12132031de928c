#pragma once

#include "ContentReceipt.h"
#include "ReadBudget.h"

#include <QByteArray>
#include <optional>

namespace tallowmere {

// Counts a PowerPoint 97 deck's receipt from its "PowerPoint Document" stream, found as the
// deck's last save left it: the "Current User" stream names the newest edit, each edit its
// directory of where the records it wrote are and the edit before it (a deck saved quickly keeps
// the older copies of its slides beside the newer ones; only the newest count).
//
// The slides come in the order of the document's slide list. Per slide, the drawing's shapes
// are counted inside groups too; a table (a group that says it is one) counts as one shape and
// one table. A shape's text is its own or the slide list's outline text it refers to, one line
// per paragraph; the place-holding characters of fields (slide number, date, header, footer) are
// left out, as are the date, footer, header and slide-number placeholders, which the office
// makes fields of the master page. Pictures are picture frames that are no object (an empty
// frame shows nothing and is left out, as the office leaves it out); objects and media are the
// shapes that refer to the document's list of outside objects (charts are the objects made with
// Microsoft Graph or as Excel charts).
//
// The files its linked objects were made from are read from their storages (names written
// without Unicode in the deck's code page).
//
// Nothing when the stream is encrypted or its edits cannot be followed (the deck is damaged).
std::optional<ContentReceipt> binaryDeckReceipt(const QByteArray& document,
                                                const QByteArray& currentUser, ReadBudget& budget,
                                                std::optional<int> codePage = std::nullopt);

} // namespace tallowmere

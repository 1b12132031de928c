#pragma once

#include "ContentReceipt.h"
#include "DeckThumbnail.h"
#include "MigrationWarning.h"
#include "ReadBudget.h"

#include <QStringList>
#include <optional>

namespace tallowmere {

// What the source deck holds that no result keeps as it was (macros, a signature, ink, ActiveX
// controls, linked objects, SmartArt, an old format), read from its package or compound file
// without an office, and the font families its text is set in. Nothing for a deck without such
// parts, or one too damaged to read.
struct DeckSurvey
{
    QList<MigrationWarning> warnings;
    // The families the slides, layouts, masters and theme (or the old deck's font table) name.
    QStringList fonts;
    // A PowerPoint 97 deck with sounds inside: the office puts them into its profile as it
    // loads the deck, and they must be taken into the document before it is stored.
    bool soundsInside = false;
    // What the deck's slides hold (see DeckReceiptReader and binaryDeckReceipt).
    std::optional<ContentReceipt> receipt;
    // The links to files outside the deck that its author wrote relative to it, as written.
    QStringList relativeLinks;
    // The links to files outside the deck written absolutely ("file:///…", "/…", "C:\\…").
    QStringList absoluteLinks;
    // The code page an old deck's summary says its texts are written in.
    std::optional<int> codePage;
    // The deck's own picture of its first slide, as it carries it (see deckThumbnail): its
    // metafile for the office to draw, and the picture the page shows.
    std::optional<Thumbnail> picture;
};
// Throws LookEnded when the budget runs out or a table loops.
DeckSurvey surveyDeck(int descriptor, qint64 size, ReadBudget& budget);

// The warning for a deck whose look ended early for this reason (not a stop): the office
// converts it all the same, and what it may have lost is not known.
MigrationWarning uncheckedWarning(LookEnd why);

// The sentence for one, or the one for many with the count in place of %1.
QString counted(qsizetype count, const char* one, const char* many);

} // namespace tallowmere

#pragma once

#include "MigrationWarning.h"

namespace tallowmere {

// What the source deck holds that no result keeps as it was (macros, a signature, ink, ActiveX
// controls, linked objects, SmartArt, an old format, fonts), read from its package or compound
// file without an office. Nothing for a deck without such parts, or one too damaged to read.
struct DeckLook
{
    QList<MigrationWarning> warnings;
    // A PowerPoint 97 deck with sounds inside: the office puts them into its profile as it
    // loads the deck, and they must be taken into the document before it is stored.
    bool soundsInside = false;
};
DeckLook lookAtDeck(int descriptor, qint64 size);
QList<MigrationWarning> sourceWarnings(int descriptor, qint64 size);

// The sentence for one, or the one for many with the count in place of %1.
QString counted(qsizetype count, const char* one, const char* many);

} // namespace tallowmere

#pragma once

#include "DeckSurvey.h"
#include "MigrationWarning.h"

#include <QStringList>
#include <optional>

namespace tallowmere {

// How this machine shows text set in a font, as fontconfig's library answers.
struct FontOnThisMachine
{
    // The family is installed (by this name or one of its own names).
    bool installed = false;
    // The family shown instead (when not installed).
    QString shownAs;
    // That family has the same character widths (Liberation Sans for Arial, Carlito for
    // Calibri), so text does not reflow.
    bool sameWidths = false;
    // The Debian package that holds a font of the same widths, when one does and the family
    // shown is not it.
    QString widthsPackage;
};

FontOnThisMachine fontOnThisMachine(const QString& family);

// True when fontconfig's metric aliases give the family shown the widths of the one asked for
// (Nimbus Roman for Times, Liberation Sans for Arial).
bool keepsWidths(const QString& family, const QString& shownAs);

// Symbol, Wingdings, Webdings and their kin, drawn with the office's OpenSymbol: warned of only
// where that is not installed.
bool isSymbolFont(const QString& family);

// One warning naming the families a result uses that are shown here with fonts of other widths
// and what shows them; none when every family is installed or has a stand-in of the same widths.
// Names the office uses for a theme's fonts ("+mn-lt") are not fonts and are left out.
std::optional<MigrationWarning> fontWarning(const QStringList& families);

// What the deck's own look found, with the warning for its fonts last.
QList<MigrationWarning> deckWarnings(const DeckSurvey& deck);

} // namespace tallowmere

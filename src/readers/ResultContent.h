#pragma once

#include "ContentReceipt.h"
#include "DeckThumbnail.h"
#include "MigrationWarning.h"
#include "ReadBudget.h"

#include <QStringList>
#include <optional>

namespace tallowmere {

// What a stored result refers to and holds, read from its content, styles and members.
struct ResultContent
{
    // Links (as written) to files inside the given folders of the program's own.
    QStringList linksIntoOwnFolders;
    // Media the result links to outside the package, objects the office could not make
    // editable and charts it keeps as pictures.
    QList<MigrationWarning> warnings;
    // What its slides hold, counted as a deck's are.
    ContentReceipt receipt;
    // Its preview image (Thumbnails/thumbnail.png), where it carries one.
    std::optional<Thumbnail> preview;
    // A complete presentation package, by the same rules as PackageInspection's, from the same
    // read.
    bool complete = false;
};

// True for a path inside one of the folders (or one of them itself), compared as written.
bool isInsideFolders(const QString& path, const QStringList& folders);

// Reads the package's directory once, its content and styles through the streaming reader and
// the members they name, and whether it is complete; names that embedded objects write without a
// code page are read in the deck's. Throws LookEnded when the budget runs out.
ResultContent readResultContent(int descriptor, qint64 size, const QStringList& ownFolders,
                                std::optional<int> deckCodePage, ReadBudget& budget);

} // namespace tallowmere

#pragma once

#include "ReadBudget.h"

#include <QString>

namespace tallowmere {

// What a source holds, told from its own bytes before any office is asked, so that the same
// file gets the same answer whichever parts of the office are installed.
struct SourceContent
{
    enum class Kind {
        // A PowerPoint container (a compound file with a PowerPoint stream, an Office Open XML
        // package with a presentation part, or one too damaged to tell): the office's to read.
        PowerPoint,
        // A password-protected Office Open XML package (a compound file holding it encrypted).
        Encrypted,
        // An OpenDocument presentation, whatever its name says.
        OpenDocumentPresentation,
        // Anything else: "what" names it.
        Other,
    };
    Kind kind = Kind::PowerPoint;
    // What the file is, in the user's words ("plain text", "a PDF document"), for Other.
    QString what;
};

// Looks at the open regular file's first bytes and, for a zip or compound file, its directory.
// Throws LookEnded when the budget runs out or a table loops.
SourceContent identifySourceContent(int descriptor, qint64 size, ReadBudget& budget);

// Whether the open file is a PowerPoint 97 deck that is encrypted: its "Current User" record's
// header token says so (0xF3D1C4DF; 0xE391C05F when it is not). Only that small stream is read.
bool isEncryptedPowerPoint97(int descriptor, qint64 size, ReadBudget& budget);

} // namespace tallowmere

#pragma once

#include "BinaryDecks.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tallowmere::test {

// Files made to hold or break a reader, as an attacker or a damaged archive would supply them:
// tables that loop, header fields out of range, declared sizes far beyond the file, parts that
// unpack to far more than they take, XML that made a pattern match slow down. Each says what a
// reader of ours must make of it.
struct CraftedFile
{
    QString name; // with the extension it would have
    QByteArray bytes;
    // How the check before the office ends its look: empty when it ends normally, else the text
    // of why it ended early. Either way the file is handed on to the office (which says what it
    // makes of a damaged file), unchecked when the look ended early.
    QString check;
    // How the look for the warnings ends after a check that ended normally: empty when it ends
    // normally, else the text of why it ended early (the file is handed on unchecked).
    QString look;
};

QList<CraftedFile> craftedFiles();

// A result whose content.xml (about 1 MiB) refers to members of the package many thousand times.
QByteArray resultWithManyReferences();

// Files that make a look do or keep far more than their bytes would, by repeating what the look
// acts on: their size grows with the scale, and ten times the scale must cost a look at most ten
// times the work and the memory (a hundred would be a look whose work grows with the square).
namespace growing {
// A deck whose slide's text is 16 KiB times the scale of '&' without ';' (entities to undo).
QByteArray ampersandText(int scale);
// A PowerPoint 97 deck whose text of 2,000 times the scale characters carries 1,000 times the
// scale field marks.
BinaryDeck fieldMarks(int scale);
// A PowerPoint 97 deck whose outline text of 50 times the scale lines is referred to by 20 times
// the scale shapes.
BinaryDeck sharedOutlineText(int scale);
// A deck whose slide list names its one slide (of 5 times the scale lines) 100 times the scale.
QByteArray repeatedSlide(int scale);
// A deck whose slide names one SmartArt data part (of 5 times the scale lines) in 100 times the
// scale shapes.
QByteArray repeatedDiagram(int scale);
// A deck whose slides name 20,000 times the scale font families.
QByteArray manyFonts(int scale);
// A result of ours (by its look) whose recorded source is 1 MiB times the scale of '&'.
QByteArray resultRecordingAmpersands(int scale);
} // namespace growing

} // namespace tallowmere::test

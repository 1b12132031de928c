#pragma once

#include "MigrationWarning.h"
#include "ReadBudget.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace tallowmere {

// What one slide holds, counted by the same rules in a deck and in its result so that the two
// can be set side by side. Notes pages are not counted; masters and layouts are counted as slides
// are (see ContentReceipt::masters).
struct SlideReceipt
{
    // Drawing objects, inside groups too (a group itself is not one).
    int shapes = 0;
    int pictures = 0;
    int charts = 0;
    int tables = 0;
    // Embedded objects other than charts.
    int objects = 0;
    // Of those, the ones linked to a file outside the deck (counted in sources only): their
    // own warning says they arrive as pictures.
    int linked = 0;
    // Sounds and videos.
    int media = 0;
    // The slide's paragraphs that hold text (in shapes, tables and SmartArt), each with its
    // white space folded to single spaces. Field values (slide numbers, dates) are left out.
    QStringList lines;
    // Lines a report counted on the slide without carrying their text (a receipt read back from
    // a report line); a look at a file keeps each line in lines and leaves this 0.
    int linesOnlyCounted = 0;

    // A group at the top of a deck's slide, or a SmartArt diagram, and the text it holds: what
    // the result lost as a whole is said as such. Counted in sources only.
    struct Part
    {
        enum class Kind { Group, SmartArt };
        Kind kind = Kind::Group;
        int shapes = 0;
        QStringList lines;
    };
    QList<Part> parts;
    // SmartArt diagrams on the slide, in groups too (counted in sources only).
    int diagrams = 0;
};

struct ContentReceipt
{
    QList<SlideReceipt> slides;
    // A deck's masters and layouts ("master 1", "layout 3", by their own numbers), or a result's
    // master pages ("master 1" on, in order). The office makes a master page of its own for each
    // layout the slides use, with placeholders of its own, so only what masters show beyond
    // their placeholders is compared, and only as a whole: charts and objects.
    struct Master
    {
        QString name;
        SlideReceipt content;
    };
    QList<Master> masters;
    // The files a deck's linked objects were made from, as their links name them (a PowerPoint
    // 97 deck's; an Office Open XML deck names them among its relationships).
    QStringList linkedFiles;
};

// The paragraph's text with every run of white space made one space, trimmed, and a symbol
// font's private-use characters read as the characters they stand for.
QString foldedLine(const QString& text);

// An equation's text as it is compared: its letters and digits only, for the deck and the office
// write its operators and brackets differently (a bracket pair is a property in one and two
// characters in the other).
QString formulaText(const QString& text);

// Charges lines a receipt keeps to the look's budget, as many times as they are kept (a slide's
// lines, and again its group's): what a crafted deck makes a receipt keep is bounded like what
// it makes a look read.
void keepLines(ReadBudget& budget, const QStringList& lines, int copies = 1);

// The counts of every slide added up, the lines counted only.
SlideReceipt receiptTotals(const ContentReceipt& receipt);
// The receipt in a report line: totals, then each slide's non-zero counts.
QJsonObject receiptJson(const ContentReceipt& receipt);
// A report line's receipt read back: each slide's counts, its lines counted only (a report may
// be anyone's: a count that is no count reads as none).
ContentReceipt receiptFromJson(const QJsonObject& object);

// What the result lost by the receipts, as warnings with their slides: slides, groups and
// diagrams missing ("content-missing"), text missing ("text-missing"), charts and objects that
// arrived as plain pictures ("objects-as-pictures"; on masters and layouts too, when the
// result's master pages hold none of them but pictures), and a deck with no slides at all whose
// result was given one ("no-slides"). Only
// what the counts show for sure: none for a result whose receipt matches the deck's. Slides are
// compared one for one only when both have as many.
QList<MigrationWarning> receiptLosses(const ContentReceipt& source, const ContentReceipt& result);

} // namespace tallowmere

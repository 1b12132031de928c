#pragma once

#include "ContentReceipt.h"
#include "ReadBudget.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <optional>

namespace tallowmere {

// Counts an Office Open XML deck's receipt from its parts, handed over one at a time in the
// package's order (the presentation's list of slides may come after the slides).
//
// What the office moves by a rule of its own is not counted, so that it is not taken for a loss:
// the date, footer and slide-number placeholders of a slide become fields of its master page.
// Where a part is written twice for old and new readers (mc:AlternateContent), the first choice
// is counted and the fallback is not.
class DeckReceiptReader
{
public:
    static bool wants(const QByteArray& name);
    void read(const QByteArray& name, const QByteArray& content, ReadBudget& budget);
    // The slides in the presentation's order; nothing when the package has no list of slides.
    // What it keeps is charged to the budget.
    std::optional<ContentReceipt> receipt(ReadBudget& budget) const;

private:
    struct Slide
    {
        SlideReceipt receipt;
        // A SmartArt diagram's data by its relationship, and the part it fills.
        QList<std::pair<QString, qsizetype>> diagrams;
    };
    // Relationship id to target part, from the part's relationships.
    using Targets = QHash<QString, QString>;

    std::optional<QStringList> m_slideIds;
    Targets m_presentationTargets;
    QHash<QString, Slide> m_slides;
    QHash<QString, Targets> m_slideTargets;
    QHash<QString, QStringList> m_diagramLines;
    // Masters (0) and layouts (1) by their numbers, in that order.
    QMap<std::pair<int, int>, SlideReceipt> m_masters;
};

} // namespace tallowmere

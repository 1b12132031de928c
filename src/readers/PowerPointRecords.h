#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

namespace tallowmere {

// Font families in the order they were named, each once (compared regardless of case).
class FontFamilies
{
public:
    // Leaves out an empty name and one already there.
    void add(const QString& family);
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    QSet<QString> m_seen;
};

// What the records of a PowerPoint 97 "PowerPoint Document" stream say about the deck.
struct DocumentRecords
{
    bool macros = false;
    // Objects by their ids (a deck saved more than once repeats its records).
    QSet<quint32> linked;
    QSet<quint32> controls;
    // The typefaces of its font table, in order, each once.
    FontFamilies fonts;
    bool sounds = false;
};

// Walks the stream's records (containers to a depth of 32) once, from start to end; a record
// that claims more than its container holds ends the walk there.
DocumentRecords walkDocumentRecords(const QByteArray& stream, ReadBudget& budget);

} // namespace tallowmere

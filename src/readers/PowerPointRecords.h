#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <optional>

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

// One record of a PowerPoint 97 stream: its header says its type, an instance number that some
// types use to say which of several they are, and the length of its body.
struct Record
{
    static constexpr qint64 HeaderSize = 8;
    quint16 instance = 0;
    quint16 type = 0;
    bool container = false;
    qint64 body = 0;
    qint64 length = 0;
    qint64 end() const { return body + length; }
};

// The record at the offset, when its header and body lie before "limit" (which lies within the
// stream); nothing otherwise.
std::optional<Record> recordAt(const QByteArray& stream, qint64 at, qint64 limit);

// Calls visit for each record in the container's body, in order; a record that claims more than
// the container holds ends the visit there.
template <class Visit>
void forEachChild(const QByteArray& stream, const Record& container, Visit visit)
{
    qint64 at = container.body;
    while (const std::optional<Record> child = recordAt(stream, at, container.end())) {
        visit(*child);
        at = child->end();
    }
}

// The face's name a font entity atom holds at its body's start (which holds FontEntityNameSize
// bytes at least).
constexpr qint64 FontEntityNameSize = 64;
QString fontEntityName(const QByteArray& stream, qint64 body);

// The record's body read as UTF-16 text (strings, text atoms, hyperlink targets).
QString recordText(const QByteArray& stream, const Record& record);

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
    // The targets of its hyperlinks, each once, as written (web addresses and files).
    QStringList hyperlinkTargets;
};

// Walks the stream's records (containers to a depth of 32) once, from start to end; a record
// that claims more than its container holds ends the walk there.
DocumentRecords walkDocumentRecords(const QByteArray& stream, ReadBudget& budget);

} // namespace tallowmere

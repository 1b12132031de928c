#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace tallowmere {

// The signature every compound file (the container of PowerPoint 97 decks, Word and Excel
// documents of that time, and password-protected Office Open XML packages) starts with.
inline constexpr char CompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// A compound file's directory and streams, read from the open file through its sector chains.
// Every header field is checked before it is used; each table is read once, and only as far as
// the streams asked for need it; every chain is capped by the file's size and ends as damaged
// when it comes back to a sector it passed (LookEnded, Loop). What is read and kept is charged to
// the budget. Not for files whose directory tells nothing: damaged files are simply not opened.
class CompoundFile
{
public:
    // Nothing when the file is no compound file, or its header or directory is cut or damaged.
    static std::optional<CompoundFile> open(int descriptor, qint64 size, ReadBudget& budget);

    // The names of the storages and streams its directory lists.
    QStringList entryNames() const;
    // The content of the named stream ("Storage/Stream" for one in a storage at the root);
    // nothing when there is no such stream, it is larger than "most" bytes, or its chain is cut
    // or leaves the file. A name without a storage is looked for at the root first, then
    // anywhere (a directory whose tree is damaged still gives its streams).
    std::optional<QByteArray> stream(const QString& name, qint64 most);

private:
    struct Entry
    {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        qint64 size = 0;
        // Its place in the directory, and its tree: the entries beside it, and the first of
        // those in it (a storage's).
        quint32 id = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        // The storage it is in (its index), when the tree from the root reaches it.
        qsizetype storage = -1;
    };

    CompoundFile(int descriptor, qint64 size, ReadBudget& budget, const QByteArray& header);
    bool readAllocationTableSectors();
    std::optional<quint32> nextSector(quint32 sector);
    std::optional<QList<quint32>> chain(quint32 first, qint64 most);
    std::optional<QByteArray> readSectors(const QList<quint32>& sectors, qint64 length);
    bool readDirectory();
    void linkStorages();
    std::optional<QByteArray> miniStream(const Entry& entry);
    const Entry* find(quint8 type, const QString& name) const;
    const Entry* findIn(qsizetype storage, quint8 type, const QString& name) const;
    qsizetype rootIndex() const;

    int m_descriptor;
    qint64 m_size;
    ReadBudget* m_budget;
    QByteArray m_header;
    qint64 m_sectorSize = 512;
    // Full sectors after the header: no chain may be longer, no sector number larger.
    qint64 m_sectors = 0;
    // Where each sector of the allocation table is, and the sectors read of it so far.
    QList<quint32> m_tableSectors;
    std::vector<QByteArray> m_table;
    QList<Entry> m_entries;
    // The mini stream and its table, read at the first small stream asked for.
    std::optional<QByteArray> m_miniStream;
    std::optional<QByteArray> m_miniTable;
};

// The names of the storages and streams, or nothing (see CompoundFile::open).
std::optional<QStringList> compoundEntryNames(int descriptor, qint64 size, ReadBudget& budget);
// Where the value of a property (its type, then its data) stands in the first section of a
// property set stream ("\5SummaryInformation", say), when it is there whole to its type.
std::optional<qsizetype> propertyValueAt(const QByteArray& propertySet, quint32 id);

// The code page a summary ("\5SummaryInformation") says its texts are written in: the first
// section's property 1 (a 16-bit integer), or nothing.
std::optional<int> summaryCodePage(const QByteArray& summary);
// The content of the named stream, or nothing (see CompoundFile::stream).
std::optional<QByteArray> compoundStream(int descriptor, qint64 size, const QString& name,
                                         qint64 most, ReadBudget& budget);

} // namespace tallowmere

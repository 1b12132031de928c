/*
 * Reads single streams out of a compound file, a container laid out like a small disk with
 * sectors, an allocation table and a directory. Opening checks the header, lists the allocation
 * table's sectors and then reads the directory, in that order because the directory is itself a
 * chain followed through the table. A stream is then looked up by name and gathered from its chain
 * of sectors, or from the mini stream when it is small. Parts of the table and the mini stream are
 * kept once read. Damaged structures give nothing, while a looping chain throws LookEnded.
 */
#include "CompoundFile.h"

#include "FileBytes.h"

#include <QHash>
#include <QtEndian>

namespace tallowmere {

namespace {

constexpr qint64 HeaderSize = 512;
constexpr int HeaderTableSectors = 109;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr qint64 DirectoryEntrySize = 128;
constexpr qint64 MiniSectorSize = 64;
constexpr qint64 MiniStreamCutoff = 4096;
constexpr quint8 StorageType = 1;
constexpr quint8 StreamType = 2;
constexpr quint8 RootType = 5;
// How often a long walk looks at the stop and the clock.
constexpr int CheckEvery = 4096;

// Marks the places a chain passes; the second visit of one is a loop.
class Visits
{
public:
    // One flag for each place. The index in visit is not checked, so callers must compare a place
    // with the count before they pass it.
    explicit Visits(qint64 places) : m_seen(static_cast<size_t>(places), false) {}
    void visit(quint32 place)
    {
        if (m_seen[place])
            throw LookEnded(LookEnd::Loop);
        m_seen[place] = true;
    }

private:
    std::vector<bool> m_seen;
};

} // namespace

CompoundFile::CompoundFile(int descriptor, qint64 size, ReadBudget& budget,
                           const QByteArray& header)
    : m_descriptor(descriptor), m_size(size), m_budget(&budget), m_header(header)
{}

std::optional<CompoundFile> CompoundFile::open(int descriptor, qint64 size, ReadBudget& budget)
{
    // A file shorter than 512 bytes gives a short header and is turned down here, so the fixed
    // offsets read below all lie inside it.
    const QByteArray header = readBytesAt(descriptor, 0, HeaderSize, budget);
    if (header.size() != HeaderSize ||
        !header.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return std::nullopt;
    // Sectors of 512 bytes (version 3) or 4096 (version 4), mini sectors of 64 bytes, streams
    // below 4096 bytes in the mini stream: the only layouts there are.
    const quint16 sectorShift = word(header, 0x1E);
    if ((sectorShift != 9 && sectorShift != 12) || word(header, 0x20) != 6 ||
        longWord(header, 0x38) != MiniStreamCutoff)
        return std::nullopt;
    CompoundFile file(descriptor, size, budget, header);
    file.m_sectorSize = qint64(1) << sectorShift;
    // The header takes up the first sector's room, so sector n starts at (n + 1) * m_sectorSize. A
    // file of 10240 bytes with 512-byte sectors has 20 - 1 = 19 sectors, numbered 0 to 18; a
    // cut-off last sector is not counted.
    file.m_sectors = size / file.m_sectorSize - 1;
    if (file.m_sectors <= 0 || !file.readAllocationTableSectors() || !file.readDirectory())
        return std::nullopt;
    return file;
}

// Where the sectors of the allocation table are: the header lists the first 109, a chain of
// further sectors (each ending with the number of the next) the rest.
bool CompoundFile::readAllocationTableSectors()
{
    const qint64 count = longWord(m_header, 0x2C);
    // The count comes from the file; holding it to the number of sectors also bounds the lists
    // sized from it below.
    if (count > m_sectors)
        return false;
    for (qint64 i = 0; i < std::min<qint64>(count, HeaderTableSectors); ++i)
        m_tableSectors.append(longWord(m_header, 0x4C + i * 4));
    // The last number in each further sector is the link to the next one, so 512 bytes hold 127
    // table sectors and one link.
    const qint64 perSector = m_sectorSize / 4 - 1;
    Visits visits(m_sectors);
    // The loop ends on the count and not on an end mark: with 109 table sectors or fewer the link
    // in the header is never looked at.
    for (quint32 further = longWord(m_header, 0x44); m_tableSectors.size() < count;) {
        if (further >= m_sectors)
            return false;
        visits.visit(further);
        const QByteArray bytes = readBytesAt(m_descriptor, (qint64(further) + 1) * m_sectorSize,
                                             m_sectorSize, *m_budget);
        if (bytes.size() != m_sectorSize)
            return false;
        for (qint64 i = 0; i < perSector && m_tableSectors.size() < count; ++i)
            m_tableSectors.append(longWord(bytes, i * 4));
        further = longWord(bytes, perSector * 4);
    }
    m_budget->keep(count * qint64(sizeof(quint32) + sizeof(QByteArray)));
    m_table.resize(static_cast<size_t>(count));
    return true;
}

// The sector after this one in its chain, reading the allocation table's sector that says so
// the first time it is needed.
std::optional<quint32> CompoundFile::nextSector(quint32 sector)
{
    // With 512-byte sectors a part holds 128 links, so the link of sector 300 is in part 2, at
    // byte (300 - 256) * 4 = 176.
    const qint64 perSector = m_sectorSize / 4;
    const qint64 index = sector / perSector;
    if (index >= m_tableSectors.size())
        return std::nullopt;
    QByteArray& part = m_table[static_cast<size_t>(index)];
    if (part.isEmpty()) {
        const quint32 at = m_tableSectors[index];
        if (at >= m_sectors)
            return std::nullopt;
        part = readBytesAt(m_descriptor, (qint64(at) + 1) * m_sectorSize, m_sectorSize, *m_budget);
        m_budget->keep(part.size());
        if (part.size() != m_sectorSize) {
            // An empty part means "not read yet", so a short read must be cleared; left in place,
            // it would be indexed past its end by a later call.
            part.clear();
            return std::nullopt;
        }
    }
    return longWord(part, (sector % perSector) * 4);
}

// The sectors of the chain that starts at the sector, at most "most" of them: a longer chain is
// damaged, one that comes back to a sector is a loop.
std::optional<QList<quint32>> CompoundFile::chain(quint32 first, qint64 most)
{
    most = std::min(most, m_sectors);
    QList<quint32> sectors;
    Visits visits(m_sectors);
    // A chain that starts at the end mark is valid and gives an empty list. Other numbers outside
    // the file fail the range check, which must come before the visit and the table lookup.
    for (quint32 sector = first; sector != EndOfChain;) {
        if (sector >= m_sectors || sectors.size() >= most)
            return std::nullopt;
        visits.visit(sector);
        sectors.append(sector);
        if (sectors.size() % CheckEvery == 0)
            m_budget->check();
        const std::optional<quint32> following = nextSector(sector);
        if (!following)
            return std::nullopt;
        sector = *following;
    }
    return sectors;
}

// The first "length" bytes of these sectors, one after the other (neighbours read at once).
std::optional<QByteArray> CompoundFile::readSectors(const QList<quint32>& sectors, qint64 length)
{
    // A chain too short for the promised length is refused before memory is reserved for it.
    if (length > sectors.size() * m_sectorSize)
        return std::nullopt;
    m_budget->keep(length);
    QByteArray bytes;
    bytes.reserve(length);
    for (qsizetype i = 0; i < sectors.size() && bytes.size() < length;) {
        qsizetype run = 1;
        // Sectors 5, 6, 7, 12 become two reads, one of three sectors and one of a single sector.
        // The last read is cut to what is left of the length.
        while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run)
            ++run;
        const qint64 wanted = std::min(run * m_sectorSize, length - bytes.size());
        const QByteArray part =
            readBytesAt(m_descriptor, (qint64(sectors[i]) + 1) * m_sectorSize, wanted, *m_budget);
        if (part.size() != wanted)
            return std::nullopt;
        bytes += part;
        i += run;
    }
    return bytes;
}

bool CompoundFile::readDirectory()
{
    // The chain is followed to its end mark with only the file's own sector count as limit, and
    // everything in it is read as entries.
    const std::optional<QList<quint32>> sectors = chain(longWord(m_header, 0x30), m_sectors);
    const std::optional<QByteArray> bytes =
        sectors ? readSectors(*sectors, sectors->size() * m_sectorSize) : std::nullopt;
    if (!bytes)
        return false;
    for (qint64 at = 0; at + DirectoryEntrySize <= bytes->size(); at += DirectoryEntrySize) {
        const quint16 nameBytes = word(*bytes, at + 0x40);
        Entry entry;
        entry.type = static_cast<quint8>(bytes->at(at + 0x42));
        if (entry.type == 0 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
            continue; // an unused entry
        // The stored length is in bytes and includes the two-byte end mark: "Root Entry" is stored
        // as 22, which gives (22 - 2) / 2 = 10 characters.
        const qint64 characters = (nameBytes - 2) / 2;
        entry.name.resize(characters);
        for (qint64 i = 0; i < characters; ++i)
            entry.name[i] = QChar(word(*bytes, at + 2 * i));
        entry.start = longWord(*bytes, at + 0x74);
        entry.size = longWord(*bytes, at + 0x78);
        // The id is the entry's place in the directory with the unused ones counted, since left,
        // right and child refer to that. It can differ from the index in m_entries, which
        // linkStorages maps it to.
        entry.id = quint32(at / DirectoryEntrySize);
        entry.left = longWord(*bytes, at + 0x44);
        entry.right = longWord(*bytes, at + 0x48);
        entry.child = longWord(*bytes, at + 0x4C);
        m_entries.append(entry);
    }
    m_budget->keep(m_entries.size() * qint64(sizeof(Entry)));
    linkStorages();
    return true;
}

// Which storage each entry is in, by the trees from the root down: each entry is passed once,
// so a tree that loops or points back ends there.
void CompoundFile::linkStorages()
{
    QHash<quint32, qsizetype> byId;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        byId.insert(m_entries[i].id, i);
    const qsizetype root = rootIndex();
    if (root < 0)
        return;
    std::vector<bool> passed(static_cast<size_t>(m_entries.size()), false);
    // The root counts as passed from the start, so a tree that points back to it cannot put it
    // inside a storage.
    passed[size_t(root)] = true;
    QList<qsizetype> storages = {root};
    // The outer loop takes one storage at a time, the inner one walks the tree of its members
    // through left and right. A storage met on the way is queued, so its own members get its index
    // and not its parent's. Ids with no kept entry, such as the mark for "no neighbour", are
    // missing from byId and end that branch.
    while (!storages.isEmpty()) {
        const qsizetype storage = storages.takeLast();
        QList<quint32> pending = {m_entries[storage].child};
        while (!pending.isEmpty()) {
            const auto at = byId.constFind(pending.takeLast());
            if (at == byId.cend() || passed[size_t(*at)])
                continue;
            passed[size_t(*at)] = true;
            Entry& entry = m_entries[*at];
            entry.storage = storage;
            pending << entry.left << entry.right;
            if (entry.type == StorageType)
                storages.append(*at);
        }
    }
}

// Gives an index into m_entries, or -1 when the directory has no root entry.
qsizetype CompoundFile::rootIndex() const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].type == RootType)
            return i;
    return -1;
}

// The pointer leads into m_entries itself; stream subtracts the list's start from it to get a
// storage's index.
const CompoundFile::Entry* CompoundFile::findIn(qsizetype storage, quint8 type,
                                                const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.storage == storage && entry.type == type && entry.name == name)
            return &entry;
    return nullptr;
}

// Searches the whole directory whatever the storage, and the first match wins. The root is found
// by its type alone, so its name is ignored.
const CompoundFile::Entry* CompoundFile::find(quint8 type, const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.type == type && (type == RootType || entry.name == name))
            return &entry;
    return nullptr;
}

QStringList CompoundFile::entryNames() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.name);
    return names;
}

// A small stream, in mini sectors of the mini stream (the root entry's content) chained by
// the mini allocation table; both are read once, at the first small stream asked for.
std::optional<QByteArray> CompoundFile::miniStream(const Entry& entry)
{
    const Entry* root = find(RootType, {});
    if (root == nullptr || root->size > m_size)
        return std::nullopt;
    if (!m_miniStream) {
        // The extra sector makes room for a partly filled last one: 1000 bytes in 512-byte sectors
        // need 1000 / 512 + 1 = 2.
        const auto sectors = chain(root->start, root->size / m_sectorSize + 1);
        m_miniStream = sectors ? readSectors(*sectors, root->size) : std::nullopt;
        const qint64 tableLength = qint64(longWord(m_header, 0x40)) * m_sectorSize;
        const auto tableSectors = tableLength > m_size
                                      ? std::nullopt
                                      : chain(longWord(m_header, 0x3C), longWord(m_header, 0x40));
        m_miniTable = tableSectors ? readSectors(*tableSectors, tableLength) : std::nullopt;
        // If either half cannot be read, both are stored as empty, so the read is not tried again.
        // No mini sectors are then usable, and a small stream gives nothing unless its size is
        // zero.
        if (!m_miniStream || !m_miniTable) {
            m_miniStream = QByteArray();
            m_miniTable = QByteArray();
        }
    }
    // A mini sector needs both its content and its link: a mini stream of 1000 bytes has 15 whole
    // ones, even if the table has room for 128 links.
    const qint64 miniSectors =
        std::min(m_miniStream->size() / MiniSectorSize, m_miniTable->size() / 4);
    if (entry.size > miniSectors * MiniSectorSize)
        return std::nullopt;
    m_budget->keep(entry.size);
    QByteArray bytes;
    bytes.reserve(entry.size);
    Visits visits(miniSectors);
    // The entry's size ends the walk. A chain that stops early leads to the end mark, which is out
    // of range and gives nothing.
    for (quint32 mini = entry.start; bytes.size() < entry.size;) {
        if (mini >= miniSectors)
            return std::nullopt;
        visits.visit(mini);
        bytes.append(m_miniStream->constData() + qint64(mini) * MiniSectorSize, MiniSectorSize);
        mini = longWord(*m_miniTable, qint64(mini) * 4);
    }
    // Whole mini sectors were appended, so a stream of 100 bytes has gathered 128 by now.
    bytes.truncate(entry.size);
    return bytes;
}

// A name with a slash is looked for only in that storage directly under the root, split at the
// first slash. A plain name is tried in the root first and then anywhere, so a stream of the same
// name inside an embedded object does not win over the root's own.
std::optional<QByteArray> CompoundFile::stream(const QString& name, qint64 most)
{
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const Entry* entry = nullptr;
    if (slash < 0) {
        entry = findIn(rootIndex(), StreamType, name);
        if (entry == nullptr)
            entry = find(StreamType, name);
    } else if (const Entry* storage = findIn(rootIndex(), StorageType, name.first(slash))) {
        entry = findIn(storage - m_entries.constData(), StreamType, name.mid(slash + 1));
    }
    // The size is checked against the caller's limit and the file before any content is read.
    if (entry == nullptr || entry->size > most || entry->size > m_size)
        return std::nullopt;
    if (entry->size < MiniStreamCutoff)
        return miniStream(*entry);
    const auto sectors = chain(entry->start, entry->size / m_sectorSize + 1);
    return sectors ? readSectors(*sectors, entry->size) : std::nullopt;
}

std::optional<QStringList> compoundEntryNames(int descriptor, qint64 size, ReadBudget& budget)
{
    const std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
    if (!file)
        return std::nullopt;
    return file->entryNames();
}

// Opens the file anew, so each call reads the header and directory again; for several streams, one
// CompoundFile saves that.
std::optional<QByteArray> compoundStream(int descriptor, qint64 size, const QString& name,
                                         qint64 most, ReadBudget& budget)
{
    std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
    if (!file)
        return std::nullopt;
    return file->stream(name, most);
}

// Gives the position of the property's type field, which the value follows, or nothing when the id
// is not listed or its offset leads outside the bytes.
std::optional<qsizetype> propertyValueAt(const QByteArray& propertySet, quint32 id)
{
    // A header of 28 bytes, the first section's format identifier and its offset; the section
    // starts with its size and its number of properties, then an identifier and an offset (from
    // the section's start) for each.
    constexpr qsizetype FirstSectionOffset = 44;
    const auto size = quint64(propertySet.size());
    if (size < FirstSectionOffset + 4)
        return std::nullopt;
    // Offsets are 32 bits wide and added in 64, so large ones cannot wrap round and pass the size
    // checks.
    const quint64 section = longWord(propertySet, FirstSectionOffset);
    if (section + 8 > size)
        return std::nullopt;
    const quint64 properties = longWord(propertySet, qsizetype(section) + 4);
    // The count is taken from the file, so the loop also stops where the next eight-byte pair
    // would run past the end.
    for (quint64 i = 0; i < properties && section + 16 + 8 * i <= size; ++i) {
        const qsizetype entry = qsizetype(section + 8 + 8 * i);
        if (longWord(propertySet, entry) != id)
            continue;
        // With the section at 48 and an offset of 24, the property is at 72.
        const quint64 at = section + longWord(propertySet, entry + 4);
        if (at + 4 > size)
            return std::nullopt;
        return qsizetype(at);
    }
    return std::nullopt;
}

std::optional<int> summaryCodePage(const QByteArray& summary)
{
    constexpr quint32 CodePage = 1;
    constexpr quint32 TypeShort = 2;
    const std::optional<qsizetype> at = propertyValueAt(summary, CodePage);
    // Six bytes are needed: four for the type and two for the number.
    if (!at || *at + 6 > summary.size() || longWord(summary, *at) != TypeShort)
        return std::nullopt;
    // The number is read unsigned, so UTF-8's 65001 stays positive and matches the test in
    // textInCodePage.
    return int(word(summary, *at + 4));
}

} // namespace tallowmere

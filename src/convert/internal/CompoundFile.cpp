/*
 * Reads a compound file's directory and the content of one named stream from an open descriptor,
 * fetching sectors as they are needed. Both public functions start at readDirectory, which checks
 * the header, follows the directory's sector chain and turns its 128-byte records into entries.
 * compoundStream then picks an entry by name and follows either the chain of full sectors or that
 * of mini sectors, depending on the stream's size. A bad sector or chain gives an empty optional,
 * which each caller passes on. No state is kept between calls, so every call reads the header and
 * directory again.
 */
#include "CompoundFile.h"

#include "FileBytes.h"

#include <QtEndian>
#include <cstring>
#include <functional>

namespace tallowmere {

namespace {

constexpr qint64 HeaderSize = 512;
constexpr int HeaderFatSectors = 109;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Numbers above this are markers and not positions. A chain may end in EndOfChain; another marker
// in it counts as damage.
constexpr quint32 LargestSector = 0xFFFFFFFA;
constexpr qint64 DirectoryEntrySize = 128;
// A directory longer than this many sectors is taken as damaged (a real deck has a few).
constexpr int LongestDirectory = 16384;

// Finds and joins sectors by number. It borrows the descriptor without closing it and caches no
// table sectors, so each step along a chain reads its allocation table sector anew.
class CompoundReader
{
public:
    CompoundReader(int descriptor, qint64 size, const QByteArray& header)
        : m_descriptor(descriptor), m_size(size), m_header(header),
          m_sectorSize(qint64(1) << word(header, 0x1E))
    {}

    // Must hold before a chain is followed: a size exponent of 0 would make sectors of 1 byte, and
    // next() would then divide by 1 / 4 = 0.
    bool sane() const { return m_sectorSize == 512 || m_sectorSize == 4096; }
    qint64 sectorSize() const { return m_sectorSize; }
    const QByteArray& header() const { return m_header; }

    std::optional<QByteArray> sector(quint32 number) const
    {
        if (number > LargestSector)
            return std::nullopt;
        // The header takes up the place of one sector, hence the + 1: with 512-byte sectors,
        // sector 0 starts at byte 512 and sector 3 at byte 2048.
        const qint64 offset = (qint64(number) + 1) * m_sectorSize;
        if (offset + m_sectorSize > m_size)
            return std::nullopt;
        QByteArray bytes = readBytesAt(m_descriptor, offset, m_sectorSize);
        if (bytes.size() != m_sectorSize)
            return std::nullopt;
        return bytes;
    }

    // The sectors of the chain that starts at the sector, at most this many (a longer or
    // looping chain is damaged).
    std::optional<QList<quint32>> chain(quint32 first, qint64 most)
    {
        QList<quint32> sectors;
        for (quint32 number = first; number != EndOfChain;) {
            // The count is tested before appending, so a chain of exactly "most" sectors passes if
            // its end marker follows, and a loop stops here after "most" steps.
            if (sectors.size() == most || number > LargestSector)
                return std::nullopt;
            sectors.append(number);
            const std::optional<quint32> following = next(number);
            if (!following)
                return std::nullopt;
            number = *following;
        }
        return sectors;
    }

    // The content of these sectors, one after the other.
    std::optional<QByteArray> read(const QList<quint32>& sectors) const
    {
        QByteArray bytes;
        for (const quint32 number : sectors) {
            const std::optional<QByteArray> one = sector(number);
            if (!one)
                return std::nullopt;
            bytes += *one;
        }
        return bytes;
    }

private:
    // The sector that follows this one in its chain.
    std::optional<quint32> next(quint32 number)
    {
        // Each table sector holds one 4-byte number per sector of the file. With 512-byte sectors
        // that is 128, so the successor of sector 300 is in table sector 300 / 128 = 2, at byte
        // (300 % 128) * 4 = 176.
        const qint64 perSector = m_sectorSize / 4;
        const std::optional<quint32> fatSector = fatSectorNumber(number / perSector);
        if (!fatSector)
            return std::nullopt;
        const std::optional<QByteArray> fat = sector(*fatSector);
        if (!fat)
            return std::nullopt;
        return longWord(*fat, (number % perSector) * 4);
    }

    // Where the index-th sector of the allocation table is: the header lists the first 109,
    // a chain of further sectors the rest.
    std::optional<quint32> fatSectorNumber(qint64 index)
    {
        if (index < HeaderFatSectors)
            return longWord(m_header, 0x4C + index * 4);
        // The last 4 bytes of each further sector link to the next one, leaving 127 numbers in 512
        // bytes. Table sector 300 becomes index 300 - 109 = 191: one hop (191 / 127), then byte
        // (191 % 127) * 4 = 256.
        const qint64 perDifatSector = m_sectorSize / 4 - 1;
        index -= HeaderFatSectors;
        quint32 difat = longWord(m_header, 0x44);
        for (qint64 hop = index / perDifatSector; hop > 0; --hop) {
            const std::optional<QByteArray> bytes = sector(difat);
            if (!bytes)
                return std::nullopt;
            difat = longWord(*bytes, perDifatSector * 4);
        }
        const std::optional<QByteArray> bytes = sector(difat);
        if (!bytes)
            return std::nullopt;
        return longWord(*bytes, (index % perDifatSector) * 4);
    }

    int m_descriptor;
    qint64 m_size;
    QByteArray m_header;
    qint64 m_sectorSize;
};

struct Entry
{
    QString name;
    quint8 type = 0; // 1 storage, 2 stream, 5 root
    quint32 start = EndOfChain;
    qint64 size = 0;
};

constexpr quint8 StreamType = 2;
constexpr quint8 RootType = 5;

// Keeps the reader with the entries it yielded, so that a stream can be followed without checking
// the header again.
struct Directory
{
    CompoundReader reader;
    QList<Entry> entries;

    // Gives the first match in directory order. The pointer refers into "entries" and holds only
    // while that list lives unchanged.
    const Entry* find(const std::function<bool(const Entry&)>& matches) const
    {
        for (const Entry& entry : entries)
            if (matches(entry))
                return &entry;
        return nullptr;
    }
};

std::optional<Directory> readDirectory(int descriptor, qint64 size)
{
    const QByteArray header = readBytesAt(descriptor, 0, HeaderSize);
    if (header.size() != HeaderSize ||
        !header.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return std::nullopt;
    Directory directory{CompoundReader(descriptor, size, header), {}};
    if (!directory.reader.sane())
        return std::nullopt;
    const auto sectors = directory.reader.chain(longWord(header, 0x30), LongestDirectory);
    const std::optional<QByteArray> bytes =
        sectors ? directory.reader.read(*sectors) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    for (qint64 at = 0; at + DirectoryEntrySize <= bytes->size(); at += DirectoryEntrySize) {
        const auto nameBytes = word(*bytes, at + 0x40);
        Entry entry;
        entry.type = static_cast<quint8>(bytes->at(at + 0x42));
        // The length counts bytes including the closing zero. At least 2 keeps the subtraction
        // below from going negative; at most 64 means no more than 62 bytes are copied into the 64
        // of "name". Skipped records leave no gap, so an index in "entries" is not a record's
        // position on disk.
        if (entry.type == 0 || nameBytes < 2 || nameBytes > 64)
            continue; // an unused entry
        char16_t name[32];
        std::memcpy(name, bytes->constData() + at, nameBytes - 2);
        for (int i = 0; i < (nameBytes - 2) / 2; ++i)
            name[i] = qFromLittleEndian(name[i]);
        entry.name = QString::fromUtf16(name, (nameBytes - 2) / 2);
        entry.start = longWord(*bytes, at + 0x74);
        entry.size = longWord(*bytes, at + 0x78);
        directory.entries.append(entry);
    }
    return directory;
}

} // namespace

std::optional<QStringList> compoundEntryNames(int descriptor, qint64 size)
{
    const std::optional<Directory> directory = readDirectory(descriptor, size);
    if (!directory)
        return std::nullopt;
    QStringList names;
    for (const Entry& entry : directory->entries)
        names.append(entry.name);
    return names;
}

std::optional<QByteArray> compoundStream(int descriptor, qint64 size, const QString& name,
                                         qint64 most)
{
    std::optional<Directory> directory = readDirectory(descriptor, size);
    if (!directory)
        return std::nullopt;
    CompoundReader& reader = directory->reader;
    const QByteArray& header = reader.header();
    // The list is flat: a stream matches by name whatever storage it lies in.
    const Entry* stream = directory->find(
        [&](const Entry& entry) { return entry.type == StreamType && entry.name == name; });
    const Entry* root = directory->find([](const Entry& entry) { return entry.type == RootType; });
    // A stream cannot be larger than its file. Checking this first also bounds the chain limits
    // and the memory used below.
    if (stream == nullptr || root == nullptr || stream->size > most || stream->size > size)
        return std::nullopt;
    const qint64 sectorSize = reader.sectorSize();
    std::optional<QByteArray> bytes;
    // The header holds the size from which streams get full sectors. The chain limit allows for a
    // partly filled last sector: 5000 bytes in 512-byte sectors need 10, and 5000 / 512 + 1 is 10.
    if (stream->size >= longWord(header, 0x38)) {
        // In sectors of its own.
        const auto sectors = reader.chain(stream->start, stream->size / sectorSize + 1);
        bytes = sectors ? reader.read(*sectors) : std::nullopt;
    } else {
        // A small stream lives in the mini stream (the root entry's chain), in mini sectors
        // chained by the mini allocation table (read once).
        const qint64 miniSize = qint64(1) << word(header, 0x20);
        const auto tableSectors = reader.chain(longWord(header, 0x3C), longWord(header, 0x40) + 1);
        const std::optional<QByteArray> table =
            tableSectors ? reader.read(*tableSectors) : std::nullopt;
        const auto miniStream = reader.chain(root->start, root->size / sectorSize + 1);
        // Both sizes are powers of two, so a mini sector no larger than a sector never straddles
        // two of them, and one sector read per step is enough.
        if (!table || !miniStream || miniSize <= 0 || miniSize > sectorSize)
            return std::nullopt;
        bytes.emplace();
        quint32 mini = stream->start;
        for (qint64 taken = 0; taken < stream->size; taken += miniSize) {
            // With mini sectors of 64 bytes in sectors of 512, mini sector 10 is at offset 640:
            // byte 128 of the mini stream's sector 1. Its successor is at byte 40 of the table.
            // The stream's size ends the loop, so the number after the last piece is never
            // checked.
            const qint64 offset = qint64(mini) * miniSize;
            const qint64 index = offset / sectorSize;
            if (mini > LargestSector || index >= miniStream->size() ||
                (qint64(mini) + 1) * 4 > table->size())
                return std::nullopt;
            const std::optional<QByteArray> sector = reader.sector((*miniStream)[index]);
            if (!sector)
                return std::nullopt;
            *bytes += sector->mid(offset % sectorSize, miniSize);
            mini = longWord(*table, qint64(mini) * 4);
        }
    }
    // A chain that ends too early is damage. One that fills its last sector only partly is cut: 10
    // sectors of 512 bytes give 5120, of which a 5000-byte stream keeps 5000.
    if (!bytes || bytes->size() < stream->size)
        return std::nullopt;
    bytes->truncate(stream->size);
    return bytes;
}

} // namespace tallowmere

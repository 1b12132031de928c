/*
 * Lists the names in a compound file's directory, reading it sector by sector through a descriptor
 * without loading the whole file. The header gives the sector size and the directory's first
 * sector; from there each sector's successor is looked up in the allocation table, whose own
 * sectors have to be located first. A read or lookup that fails on the way gives no list at all
 * rather than a partial one.
 */
#include "CompoundFile.h"

#include "FileBytes.h"

#include <QtEndian>
#include <cstring>

namespace tallowmere {

namespace {

constexpr qint64 HeaderSize = 512;
constexpr int HeaderFatSectors = 109;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LargestSector = 0xFFFFFFFA;
constexpr qint64 DirectoryEntrySize = 128;
// A directory longer than this many sectors is taken as damaged (a real deck has a few).
constexpr int LongestDirectory = 16384;

class CompoundReader
{
public:
    CompoundReader(int descriptor, qint64 size, const QByteArray& header)
        : m_descriptor(descriptor), m_size(size), m_header(header),
          m_sectorSize(qint64(1) << word(header, 0x1E))
    {}

    bool sane() const { return m_sectorSize == 512 || m_sectorSize == 4096; }

    std::optional<QByteArray> sector(quint32 number) const
    {
        if (number > LargestSector)
            return std::nullopt;
        // The header takes the place of one sector, so sector 0 starts one sector into the file:
        // with 512-byte sectors, sector 5 is at (5 + 1) * 512 = 3072. A sector cut off by the end
        // of the file is refused.
        const qint64 offset = (qint64(number) + 1) * m_sectorSize;
        if (offset + m_sectorSize > m_size)
            return std::nullopt;
        QByteArray bytes = readBytesAt(m_descriptor, offset, m_sectorSize);
        if (bytes.size() != m_sectorSize)
            return std::nullopt;
        return bytes;
    }

    // The sector that follows this one in its chain.
    std::optional<quint32> next(quint32 number)
    {
        // The table holds one 4-byte entry per sector. With 512-byte sectors that is 128 to a
        // table sector, so the successor of sector 300 is in table sector 2, entry 44, at byte
        // 176.
        const qint64 perSector = m_sectorSize / 4;
        const std::optional<quint32> fatSector = fatSectorNumber(number / perSector);
        if (!fatSector)
            return std::nullopt;
        const std::optional<QByteArray> fat = sector(*fatSector);
        if (!fat)
            return std::nullopt;
        return longWord(*fat, (number % perSector) * 4);
    }

private:
    // Where the index-th sector of the allocation table is: the header lists the first 109,
    // a chain of further sectors the rest.
    std::optional<quint32> fatSectorNumber(qint64 index)
    {
        if (index < HeaderFatSectors)
            return longWord(m_header, 0x4C + index * 4);
        // The last entry of each further sector links to the next one, which leaves 127 of 128 for
        // table sectors. Index 240 is then 240 - 109 = 131: one hop along the chain, then entry
        // 131 % 127 = 4.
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

} // namespace

std::optional<QStringList> compoundEntryNames(int descriptor, qint64 size)
{
    const QByteArray header = readBytesAt(descriptor, 0, HeaderSize);
    if (header.size() != HeaderSize ||
        !header.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return std::nullopt;
    CompoundReader reader(descriptor, size, header);
    if (!reader.sane())
        return std::nullopt;
    QStringList names;
    quint32 number = longWord(header, 0x30);
    for (int visited = 0; number != EndOfChain; ++visited) {
        // Ends a chain that loops back on itself, which would otherwise never reach its end mark.
        if (visited == LongestDirectory)
            return std::nullopt;
        const std::optional<QByteArray> bytes = reader.sector(number);
        if (!bytes)
            return std::nullopt;
        for (qint64 at = 0; at + DirectoryEntrySize <= bytes->size(); at += DirectoryEntrySize) {
            const auto nameBytes = word(*bytes, at + 0x40);
            const auto type = static_cast<quint8>(bytes->at(at + 0x42));
            if (type == 0 || nameBytes < 2 || nameBytes > 64)
                continue; // an unused entry
            // The stored length counts the closing null, so 22 bytes hold 10 characters; the
            // longest allowed, 64, gives 31 and fits the buffer.
            char16_t name[32];
            std::memcpy(name, bytes->constData() + at, nameBytes - 2);
            for (int i = 0; i < (nameBytes - 2) / 2; ++i)
                name[i] = qFromLittleEndian(name[i]);
            names.append(QString::fromUtf16(name, (nameBytes - 2) / 2));
        }
        const std::optional<quint32> following = reader.next(number);
        if (!following)
            return std::nullopt;
        number = *following;
    }
    return names;
}

} // namespace tallowmere

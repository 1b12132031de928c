#include "PresentationPackage.h"

#include "FileBytes.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QtEndian>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace tallowmere {

namespace {

constexpr qint64 LocalHeaderSize = 30;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 LongestComment = 0xFFFF;
// No member of a presentation that we check (content, meta) unpacks to more than this.
constexpr qint64 LargestUnpackedMember = qint64(1) << 30;
// Of those, the largest kept in memory (meta.xml, a few kilobytes in practice).
constexpr qint64 LargestKeptMember = qint64(64) << 20;

using Member = PackageEntry;

} // namespace

QByteArray storedMimeType(int descriptor, ReadBudget& budget)
{
    constexpr qint64 Longest = 128;
    const QByteArray name("mimetype");
    // The header, the name and, as the office writes it, the content right after.
    const QByteArray head =
        readBytesAt(descriptor, 0, LocalHeaderSize + name.size() + Longest, budget);
    if (head.size() < LocalHeaderSize + name.size() || !head.startsWith("PK\x03\x04"))
        return {};
    const bool stored = word(head, 8) == 0;
    const qint64 size = longWord(head, 18);
    const qint64 extra = word(head, 28);
    if (!stored || word(head, 26) != name.size() ||
        head.mid(LocalHeaderSize, name.size()) != name || size > Longest)
        return {};
    const qint64 content = LocalHeaderSize + name.size() + extra;
    const QByteArray type =
        extra == 0 ? head.mid(content, size) : readBytesAt(descriptor, content, size, budget);
    return type.size() == size ? type : QByteArray();
}

namespace {

// The members the central directory lists; false when it is missing, cut or malformed. The
// directory lies inside the file, before its end record, so no declared size can ask for more
// than the file holds.
bool readDirectory(int descriptor, qint64 size, QList<Member>& members, ReadBudget& budget)
{
    const qint64 tailSize = std::min(size, EndRecordSize + LongestComment);
    const qint64 tailStart = size - tailSize;
    const QByteArray tail = readBytesAt(descriptor, tailStart, tailSize, budget);
    const qint64 end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + EndRecordSize > tail.size())
        return false;
    const qint64 directorySize = longWord(tail, end + 12);
    const qint64 directoryOffset = longWord(tail, end + 16);
    // The directory must end right where the end record starts: a cut archive does not.
    if (directoryOffset + directorySize != tailStart + end || !budget.couldKeep(directorySize))
        return false;
    budget.keep(directorySize);
    const QByteArray directory =
        directoryOffset >= tailStart
            ? tail.mid(directoryOffset - tailStart, directorySize)
            : readBytesAt(descriptor, directoryOffset, directorySize, budget);
    if (directory.size() != directorySize)
        return false;
    // Each member costs at least its fixed header in the directory.
    members.reserve(directorySize / CentralHeaderSize);
    qint64 at = 0;
    while (at < directory.size()) {
        if (at + CentralHeaderSize > directory.size() ||
            !directory.mid(at, 4).startsWith("PK\x01\x02"))
            return false;
        Member member;
        member.flags = word(directory, at + 8);
        member.method = word(directory, at + 10);
        member.time = word(directory, at + 12);
        member.date = word(directory, at + 14);
        member.crc = longWord(directory, at + 16);
        member.packedSize = longWord(directory, at + 20);
        member.size = longWord(directory, at + 24);
        const qint64 nameLength = word(directory, at + 28);
        member.headerOffset = longWord(directory, at + 42);
        member.name = directory.mid(at + CentralHeaderSize, nameLength);
        if (member.name.size() != nameLength ||
            member.headerOffset + LocalHeaderSize > directoryOffset)
            return false;
        members.append(member);
        at += CentralHeaderSize + nameLength + word(directory, at + 30) + word(directory, at + 32);
    }
    return at == directory.size() && !members.isEmpty();
}

// Where the member's data starts, or -1 when no header of that member is at its offset.
qint64 dataOffset(int descriptor, const Member& member, ReadBudget& budget)
{
    const QByteArray header =
        readBytesAt(descriptor, member.headerOffset, LocalHeaderSize + member.name.size(), budget);
    if (header.size() != LocalHeaderSize + member.name.size() || !header.startsWith("PK\x03\x04") ||
        header.mid(LocalHeaderSize) != member.name)
        return -1;
    return member.headerOffset + LocalHeaderSize + word(header, 26) + word(header, 28);
}

// Runs the member's content through a fixed buffer (inflating it when it is compressed),
// checking its size and checksum as it goes; false on any mismatch. Nothing is allocated from a
// size the file declares before it is checked: the packed data must lie inside the file, and what
// is kept is at most LargestKeptMember and charged to the budget first.
bool unpack(int descriptor, const Member& member, qint64 start, qint64 fileSize, ReadBudget& budget,
            QByteArray* kept = nullptr)
{
    if (start < 0 || member.packedSize > fileSize - start || member.size > LargestUnpackedMember ||
        (kept != nullptr && member.size > LargestKeptMember))
        return false;
    if (member.method != 0 && member.method != Z_DEFLATED)
        return false;
    // What the member says it holds (never more than LargestKeptMember) is charged to the
    // budget before a byte is unpacked, and it never gets to hold more than it says.
    if (kept != nullptr) {
        budget.keep(member.size);
        kept->reserve(member.size);
    }
    constexpr qint64 Chunk = 64 * 1024;
    z_stream stream{};
    if (member.method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    uLong crc = ::crc32(0, nullptr, 0);
    qint64 produced = 0;
    qint64 read = 0;
    bool ended = false;
    QByteArray out(Chunk, Qt::Uninitialized);
    const auto take = [&](const char* bytes, qint64 count) {
        produced += count;
        if (produced > member.size)
            return false;
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count));
        if (member.method != 0)
            budget.read(count); // what was read from the file is charged as it is read
        if (kept != nullptr)
            kept->append(bytes, count);
        return true;
    };
    bool sound = true;
    while (sound && read < member.packedSize && !ended) {
        const QByteArray packed = readBytesAt(descriptor, start + read,
                                              std::min(Chunk, member.packedSize - read), budget);
        if (packed.isEmpty()) {
            sound = false;
            break;
        }
        read += packed.size();
        if (member.method == 0) {
            sound = take(packed.constData(), packed.size());
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = static_cast<uInt>(packed.size());
        while (sound && stream.avail_in > 0 && !ended) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                sound = false;
                break;
            }
            sound = take(out.constData(), out.size() - stream.avail_out);
            ended = status == Z_STREAM_END;
        }
    }
    if (member.method == Z_DEFLATED) {
        // The last output may still be inside the inflater when the input ran out.
        while (sound && !ended) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_FINISH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                sound = false;
                break;
            }
            const qint64 count = out.size() - stream.avail_out;
            sound = take(out.constData(), count);
            ended = status == Z_STREAM_END;
            if (count == 0 && !ended)
                sound = false;
        }
        inflateEnd(&stream);
    }
    return sound && produced == member.size && crc == member.crc;
}

} // namespace

QByteArray readPackageMeta(int descriptor, qint64 size, ReadBudget& budget)
{
    return packageMembers(
               descriptor, size, [](const QByteArray& name) { return name == "meta.xml"; }, budget)
        .value("meta.xml");
}

PackageDirectory::PackageDirectory(int descriptor, qint64 size, ReadBudget& budget)
    : m_descriptor(descriptor), m_size(size), m_budget(budget)
{
    m_listed = readDirectory(descriptor, size, m_members, budget);
    if (!m_listed)
        m_members.clear();
}

QList<QByteArray> PackageDirectory::names() const
{
    QList<QByteArray> names;
    names.reserve(m_members.size());
    for (const Member& member : m_members)
        names.append(member.name);
    return names;
}

void PackageDirectory::visit(
    const std::function<bool(const QByteArray& name)>& wanted,
    const std::function<void(const QByteArray& name, const QByteArray& content)>& visit)
{
    QSet<QByteArray> looked; // the first of a name counts, as a reader takes it
    for (const Member& member : std::as_const(m_members)) {
        if (!wanted(member.name) || looked.contains(member.name))
            continue;
        looked.insert(member.name);
        QByteArray content;
        if (!unpack(m_descriptor, member, dataOffset(m_descriptor, member, m_budget), m_size,
                    m_budget, &content))
            continue;
        if (member.name == "content.xml")
            m_contentSound = true;
        visit(member.name, content);
    }
}

bool PackageDirectory::complete()
{
    if (!m_listed || storedMimeType(m_descriptor, m_budget) != PresentationMimeType)
        return false;
    bool hasContent = false;
    for (const Member& member : std::as_const(m_members)) {
        const qint64 start = dataOffset(m_descriptor, member, m_budget);
        if (start < 0 || start + member.packedSize > m_size)
            return false;
        if (member.name == "content.xml") {
            if (!m_contentSound && !unpack(m_descriptor, member, start, m_size, m_budget))
                return false;
            hasContent = true;
        }
    }
    return hasContent;
}

PackageInspection inspectPackage(int descriptor, qint64 size, ReadBudget& budget)
{
    PackageInspection found;
    PackageDirectory directory(descriptor, size, budget);
    found.complete = directory.complete();
    if (found.complete)
        directory.visit([](const QByteArray& name) { return name == "meta.xml"; },
                        [&](const QByteArray&, const QByteArray& meta) { found.meta = meta; });
    return found;
}

PackageInspection inspectPackage(const QString& path, ReadBudget& budget)
{
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        return inspectPackage(descriptor, size, budget);
    });
}

QList<QByteArray> visitPackageMembers(int descriptor, qint64 size,
                                      const std::function<bool(const QByteArray& name)>& wanted,
                                      const MemberVisit& visit, ReadBudget& budget)
{
    PackageDirectory directory(descriptor, size, budget);
    directory.visit(wanted, visit);
    return directory.names();
}

QMap<QByteArray, QByteArray>
packageMembers(int descriptor, qint64 size,
               const std::function<bool(const QByteArray& name)>& wanted, ReadBudget& budget,
               QList<QByteArray>* names)
{
    QMap<QByteArray, QByteArray> found;
    const QList<QByteArray> listed = visitPackageMembers(
        descriptor, size, wanted,
        [&](const QByteArray& name, const QByteArray& content) { found.insert(name, content); },
        budget);
    if (names != nullptr)
        *names = listed;
    return found;
}

QByteArray readPackageMeta(const QString& path, ReadBudget& budget)
{
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        return readPackageMeta(descriptor, size, budget);
    });
}

QList<QByteArray> packageMemberNames(int descriptor, qint64 size, ReadBudget& budget)
{
    QList<Member> members;
    QList<QByteArray> names;
    if (readDirectory(descriptor, size, members, budget))
        for (const Member& member : std::as_const(members))
            names.append(member.name);
    return names;
}

QList<QByteArray> packageMemberNames(const QString& path, ReadBudget& budget)
{
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        return packageMemberNames(descriptor, size, budget);
    });
}

bool isPresentationPackage(const QString& path)
{
    ReadBudget budget;
    return inspectPackage(path, budget).complete;
}

std::optional<QList<PackageEntry>> packageEntries(int descriptor, qint64 size, ReadBudget& budget)
{
    QList<PackageEntry> entries;
    if (!readDirectory(descriptor, size, entries, budget))
        return std::nullopt;
    for (PackageEntry& entry : entries) {
        entry.dataOffset = dataOffset(descriptor, entry, budget);
        if (entry.dataOffset < 0 || entry.packedSize > size - entry.dataOffset)
            return std::nullopt;
    }
    return entries;
}

} // namespace tallowmere

/*
 * Reads zip packages through a file descriptor, to tell whether one is a whole presentation and to
 * fetch its meta.xml or member names. The full inspection checks the mimetype entry at the start,
 * finds the central directory from the end of the file, then follows each listed member back to
 * its local header. Only content.xml and meta.xml are unpacked, against the size and checksum the
 * directory gives. The functions share no state, and a short read counts as a mismatch, so a cut
 * file yields a negative or empty answer.
 */
#include "PresentationPackage.h"

#include "FileBytes.h"

#include <QFile>
#include <QList>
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
// The comment's length is a 16-bit field, so the end record starts within the last 22 + 65535 =
// 65557 bytes.
constexpr qint64 LongestComment = 0xFFFF;
// No member of a presentation that we unpack (content, meta) is larger than this.
constexpr qint64 LargestUnpackedMember = qint64(1) << 30;

// One entry of the central directory. Sizes and checksum come from there because a local header
// may leave them zero when they follow the data.
struct Member
{
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0;
};

bool startsWithPresentationMimeType(int descriptor)
{
    const QByteArray mimeType(PresentationMimeType);
    const QByteArray name("mimetype");
    // The header, the name and, as the office writes it, the content right after.
    const QByteArray head =
        readBytesAt(descriptor, 0, LocalHeaderSize + name.size() + mimeType.size());
    // The length is tested first because the fields up to byte 29 are read next. The content may
    // still be missing here; the last comparison catches that.
    if (head.size() < LocalHeaderSize + name.size() || !head.startsWith("PK\x03\x04"))
        return false;
    const bool stored = word(head, 8) == 0;
    const qint64 extra = word(head, 28);
    if (!stored || word(head, 26) != name.size() ||
        head.mid(LocalHeaderSize, name.size()) != name ||
        longWord(head, 18) != static_cast<quint32>(mimeType.size()))
        return false;
    const qint64 content = LocalHeaderSize + name.size() + extra;
    // Without an extra field the content is already in head, from byte 38 on; otherwise it lies
    // that much further and takes a second read.
    return (extra == 0 ? head.mid(content) : readBytesAt(descriptor, content, mimeType.size())) ==
           mimeType;
}

// The members the central directory lists; false when it is missing, cut or malformed.
bool readDirectory(int descriptor, qint64 size, QList<Member>& members)
{
    const qint64 tailSize = std::min(size, EndRecordSize + LongestComment);
    const qint64 tailStart = size - tailSize;
    const QByteArray tail = readBytesAt(descriptor, tailStart, tailSize);
    const qint64 end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + EndRecordSize > tail.size())
        return false;
    // Held in 64 bits, so the sum of the two 32-bit fields cannot wrap. In a 1000-byte file
    // without a comment the end record is at 978, so a directory of 200 bytes must start at 778.
    const qint64 directorySize = longWord(tail, end + 12);
    const qint64 directoryOffset = longWord(tail, end + 16);
    // The directory must end right where the end record starts: a cut archive does not.
    if (directoryOffset + directorySize != tailStart + end)
        return false;
    // A directory that starts within the tail is cut out of it; only one that starts earlier needs
    // another read.
    const QByteArray directory = directoryOffset >= tailStart
                                     ? tail.mid(directoryOffset - tailStart, directorySize)
                                     : readBytesAt(descriptor, directoryOffset, directorySize);
    if (directory.size() != directorySize)
        return false;
    qint64 at = 0;
    while (at < directory.size()) {
        if (at + CentralHeaderSize > directory.size() ||
            !directory.mid(at, 4).startsWith("PK\x01\x02"))
            return false;
        Member member;
        member.method = word(directory, at + 10);
        member.crc = longWord(directory, at + 16);
        member.packedSize = longWord(directory, at + 20);
        member.size = longWord(directory, at + 24);
        const qint64 nameLength = word(directory, at + 28);
        member.headerOffset = longWord(directory, at + 42);
        member.name = directory.mid(at + CentralHeaderSize, nameLength);
        // mid() returns fewer bytes when the name runs past the directory's end. A local header
        // must also fit in front of the directory.
        if (member.name.size() != nameLength ||
            member.headerOffset + LocalHeaderSize > directoryOffset)
            return false;
        members.append(member);
        // The entry's extra field and comment follow its name: "content.xml" with neither takes 46
        // + 11 = 57 bytes. Each step is at least 46, so the loop ends.
        at += CentralHeaderSize + nameLength + word(directory, at + 30) + word(directory, at + 32);
    }
    // A last entry whose extra field or comment runs past the end leaves "at" beyond the size and
    // fails here.
    return at == directory.size() && !members.isEmpty();
}

// Where the member's data starts, or -1 when no header of that member is at its offset.
qint64 dataOffset(int descriptor, const Member& member)
{
    const QByteArray header =
        readBytesAt(descriptor, member.headerOffset, LocalHeaderSize + member.name.size());
    if (header.size() != LocalHeaderSize + member.name.size() || !header.startsWith("PK\x03\x04") ||
        header.mid(LocalHeaderSize) != member.name)
        return -1;
    // The lengths are the local header's own, since its extra field may differ from the one in the
    // directory.
    return member.headerOffset + LocalHeaderSize + word(header, 26) + word(header, 28);
}

// The member's content, checked against its size and checksum; empty on any mismatch.
std::optional<QByteArray> unpack(int descriptor, const Member& member, qint64 start)
{
    // Both sizes come from the file, so they are bounded before any memory is taken for them. The
    // bound also keeps the casts to uInt below from cutting them.
    if (member.size > LargestUnpackedMember || member.packedSize > LargestUnpackedMember)
        return std::nullopt;
    const QByteArray packed = readBytesAt(descriptor, start, member.packedSize);
    if (packed.size() != member.packedSize)
        return std::nullopt;
    QByteArray content;
    if (member.method == 0) {
        content = packed;
    } else if (member.method == Z_DEFLATED) {
        content.resize(member.size);
        z_stream stream{};
        // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
        // header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(content.data());
        stream.avail_out = static_cast<uInt>(content.size());
        // One call is enough because the output buffer has the full listed size. Data that would
        // unpack to more never reaches Z_STREAM_END, and data that unpacks to less fails on
        // total_out.
        const int status = inflate(&stream, Z_FINISH);
        const bool whole = status == Z_STREAM_END && stream.total_out == uLong(member.size);
        inflateEnd(&stream);
        if (!whole)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (content.size() != member.size ||
        ::crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                static_cast<uInt>(content.size())) != member.crc)
        return std::nullopt;
    return content;
}

PackageInspection inspect(int descriptor, qint64 size)
{
    PackageInspection found;
    QList<Member> members;
    if (!startsWithPresentationMimeType(descriptor) || !readDirectory(descriptor, size, members))
        return found;
    bool hasContent = false;
    for (const Member& member : std::as_const(members)) {
        const qint64 start = dataOffset(descriptor, member);
        // Every member's data must lie within the file, even where the member is not unpacked.
        if (start < 0 || start + member.packedSize > size)
            return found;
        if (member.name == "content.xml") {
            if (!unpack(descriptor, member, start))
                return found;
            hasContent = true;
        } else if (member.name == "meta.xml") {
            // Unlike content.xml, a meta.xml that does not unpack leaves the package complete,
            // with empty meta.
            found.meta = unpack(descriptor, member, start).value_or(QByteArray());
        }
    }
    found.complete = hasContent;
    if (!found.complete)
        found.meta.clear();
    return found;
}

} // namespace

PackageInspection inspectPackage(const QString& path)
{
    return lookIntoFile(path, inspect);
}

QByteArray readPackageMeta(const QString& path)
{
    // Looks for the first meta.xml alone, without checking the mimetype or the other members.
    // Empty stands for a bad directory, no such member or a failed unpacking.
    return lookIntoFile(path, [](int descriptor, qint64 size) {
        QList<Member> members;
        if (!readDirectory(descriptor, size, members))
            return QByteArray();
        for (const Member& member : std::as_const(members)) {
            if (member.name != "meta.xml")
                continue;
            const qint64 start = dataOffset(descriptor, member);
            return start < 0 ? QByteArray()
                             : unpack(descriptor, member, start).value_or(QByteArray());
        }
        return QByteArray();
    });
}

// The names keep the directory's order and any duplicates; a directory that cannot be read gives
// an empty list.
QList<QByteArray> packageMemberNames(int descriptor, qint64 size)
{
    QList<Member> members;
    QList<QByteArray> names;
    if (readDirectory(descriptor, size, members))
        for (const Member& member : std::as_const(members))
            names.append(member.name);
    return names;
}

QList<QByteArray> packageMemberNames(const QString& path)
{
    return lookIntoFile(
        path, [](int descriptor, qint64 size) { return packageMemberNames(descriptor, size); });
}

bool isPresentationPackage(const QString& path)
{
    return inspectPackage(path).complete;
}

} // namespace tallowmere

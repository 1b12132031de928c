/*
 * Writes a new ZIP package from an open one, swapping the content of some members and adding
 * others. Untouched members are copied in their packed form without being inflated, while new
 * content is deflated in memory first. The output is written strictly forward: each member's
 * header and data, then the central directory gathered along the way, then the end record. Offsets
 * are counted from zero, so the output must start out empty and positioned at its beginning. On
 * failure, whatever was already written stays there for the caller to discard.
 */
#include "PackageRewrite.h"

#include "FileBytes.h"
#include "PresentationPackage.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <zlib.h>

namespace tallowmere {

namespace {

constexpr quint32 LocalHeaderSignature = 0x04034b50;
constexpr quint32 CentralHeaderSignature = 0x02014b50;
constexpr quint32 EndRecordSignature = 0x06054b50;
constexpr quint16 VersionNeeded = 20;
// Sizes written after the data: ours are in the header.
constexpr quint16 DataDescriptorFlag = 0x0008;
// One below 0xFFFFFFFF, which ZIP reserves in its 32-bit fields to say that the real value is in a
// ZIP64 record; none is written here.
constexpr qint64 Largest = 0xFFFFFFFE;

// A write may take only part of the data, so it goes on from where the last one stopped. A write
// of zero bytes counts as failure, or the loop might never end.
bool writeAll(int out, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(out, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies in pieces so that memory use stays at one chunk whatever the member's size, with the
// budget checked before each piece. 600 KiB goes as 256, 256 and 88 when reads come back full.
// Input that ends before the size is reached is a failure.
bool copyRange(int in, qint64 from, qint64 size, int out, ReadBudget& budget)
{
    constexpr qint64 Chunk = 256 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    while (size > 0) {
        budget.check();
        const ssize_t read =
            ::pread(in, buffer.data(), static_cast<size_t>(std::min(size, Chunk)), from);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || !writeAll(out, buffer.constData(), read))
            return false;
        from += read;
        size -= read;
    }
    return true;
}

std::optional<QByteArray> deflated(const QByteArray& content)
{
    z_stream stream{};
    // Negative window bits give raw deflate data without zlib's header and checksum, which is the
    // form ZIP members hold.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // With room for the worst case, a single call with Z_FINISH can complete the stream, so any
    // other result is an error.
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, uLong(content.size()))),
                      Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return packed;
}

// General purpose flag 11: the member's name is UTF-8.
constexpr quint16 Utf8NameFlag = 0x0800;

// The header of a member, local (before its data) or central (in the directory).
QByteArray header(const PackageEntry& entry, bool central, qint64 localOffset)
{
    QByteArray bytes;
    appendLongWord(bytes, central ? CentralHeaderSignature : LocalHeaderSignature);
    if (central)
        appendWord(bytes, VersionNeeded); // made by
    appendWord(bytes, VersionNeeded);
    // The copied range stops at the packed data, so a descriptor that followed it in the source is
    // left behind and the flag must not announce one.
    appendWord(bytes, entry.flags & ~DataDescriptorFlag);
    appendWord(bytes, entry.method);
    appendWord(bytes, entry.time);
    appendWord(bytes, entry.date);
    appendLongWord(bytes, entry.crc);
    appendLongWord(bytes, quint32(entry.packedSize));
    appendLongWord(bytes, quint32(entry.size));
    appendWord(bytes, quint16(entry.name.size()));
    appendWord(bytes, 0); // extra field
    if (central) {
        appendWord(bytes, 0);     // comment
        appendWord(bytes, 0);     // disk
        appendWord(bytes, 0);     // internal attributes
        appendLongWord(bytes, 0); // external attributes
        // Where the member's local header starts in the output, which is how readers get from the
        // directory to the data.
        appendLongWord(bytes, quint32(localOffset));
    }
    return bytes + entry.name;
}

} // namespace

bool copyPackageReplacing(int in, qint64 size, const QMap<QByteArray, QByteArray>& replaced,
                          const QMap<QByteArray, QByteArray>& added, int out, ReadBudget& budget)
{
    // An empty package is refused too, since added members are modelled on its first entry.
    std::optional<QList<PackageEntry>> entries = packageEntries(in, size, budget);
    if (!entries || entries->isEmpty())
        return false;
    // Added members take the time of the archive's first.
    for (auto member = added.cbegin(); member != added.cend(); ++member) {
        // The method, checksum and sizes copied here are placeholders; the loop below sets them
        // when it finds the name among the added ones.
        PackageEntry entry = entries->first();
        entry.name = member.key();
        // A name beyond ASCII is marked as UTF-8, as the office marks its own.
        const bool ascii = std::all_of(entry.name.cbegin(), entry.name.cend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        entry.flags = ascii ? 0 : Utf8NameFlag;
        entries->append(entry);
    }
    QByteArray directory;
    qint64 offset = 0;
    for (PackageEntry entry : *entries) {
        std::optional<QByteArray> packed;
        // Content is looked up by exact name, and a replacement wins over an addition. A
        // replacement whose name matches no entry is not written.
        const auto newContent = replaced.constFind(entry.name);
        const auto addedContent = added.constFind(entry.name);
        if (newContent != replaced.cend() || addedContent != added.cend()) {
            const QByteArray& content =
                newContent != replaced.cend() ? newContent.value() : addedContent.value();
            packed = deflated(content);
            if (!packed)
                return false;
            entry.method = Z_DEFLATED;
            // The checksum and the size are those of the content before packing, as ZIP defines
            // them.
            entry.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                      uInt(content.size())));
            entry.size = content.size();
            entry.packedSize = packed->size();
        }
        // Checked before the header is built, because there these values are narrowed to 32 bits
        // and the name's length to 16.
        if (entry.size > Largest || entry.packedSize > Largest || offset > Largest ||
            entry.name.size() > 0xFFFF)
            return false;
        const QByteArray local = header(entry, false, offset);
        if (!writeAll(out, local.constData(), local.size()))
            return false;
        const bool copied = packed ? writeAll(out, packed->constData(), packed->size())
                                   : copyRange(in, entry.dataOffset, entry.packedSize, out, budget);
        if (!copied)
            return false;
        // Must come before the offset moves on, since it records where this member began. With an
        // 8-byte name and 100 packed bytes, the local header takes 38 bytes and the next member
        // starts 138 further.
        directory += header(entry, true, offset);
        offset += local.size() + entry.packedSize;
    }
    if (entries->size() > 0xFFFF || offset > Largest)
        return false;
    QByteArray end;
    appendLongWord(end, EndRecordSignature);
    appendWord(end, 0);
    appendWord(end, 0);
    appendWord(end, quint16(entries->size()));
    appendWord(end, quint16(entries->size()));
    appendLongWord(end, quint32(directory.size()));
    // After the last member the offset is where the directory begins, as it is written next.
    appendLongWord(end, quint32(offset));
    appendWord(end, 0);
    return writeAll(out, directory.constData(), directory.size()) &&
           writeAll(out, end.constData(), end.size());
}

} // namespace tallowmere

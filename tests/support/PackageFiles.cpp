/*
 * Builds small zip archives and compound files in memory for tests, and unpacks zip archives
 * again. The package makers only choose names and contents and leave the byte layout to one writer
 * for each container, so an embedded object goes through the same compound writer as a plain list
 * of streams. Offsets and sector numbers are worked out from sizes before or while the bytes are
 * appended, so the order of appending is part of the format.
 */
#include "PackageFiles.h"

#include "BinaryDecks.h"
#include "Failure.h"
#include "FileBytes.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <zlib.h>

namespace tallowmere::test {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is mixed in only when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray metaWithCustomProperties(const QList<std::pair<QString, QString>>& properties)
{
    QString meta = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-meta "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"><office:meta>");
    // Both markers are filled in one arg call, so a name that itself contains %2 is kept as text.
    // Escaping keeps & and < from breaking the XML.
    for (const auto& [name, value] : properties)
        meta += QStringLiteral("<meta:user-defined meta:name=\"%1\">%2</meta:user-defined>")
                    .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    return (meta + QStringLiteral("</office:meta></office:document-meta>")).toUtf8();
}

QByteArray fakeDeck(const QByteArray& tag)
{
    return zipArchive({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"ppt/presentation.xml",
         "<?xml version=\"1.0\"?><p:presentation>" + tag + "</p:presentation>"},
    });
}

QByteArray compoundFile(const QStringList& streamNames)
{
    QList<std::pair<QString, QByteArray>> streams;
    for (const QString& name : streamNames)
        streams.append({name, QByteArray()});
    return compoundFile(streams);
}

// The file has one allocation table sector and at most one mini table sector, of 128 four-byte
// entries each. The contents together must therefore fit in 128 mini sectors, 8192 bytes, with
// each stream rounded up to 64.
QByteArray compoundFile(const QList<std::pair<QString, QByteArray>>& streams)
{
    constexpr int SectorSize = 512;
    constexpr int MiniSize = 64;
    constexpr int EntrySize = 128;
    constexpr quint32 EndOfChain = 0xFFFFFFFE;
    constexpr quint32 Free = 0xFFFFFFFF;

    // The directory: the root, each storage that a name opens ("Storage/Stream"), the streams;
    // each storage's entries chained by their right siblings, the first its child.
    struct Placed
    {
        QString name;
        // 1 is a storage, 2 a stream, 5 the root.
        quint8 type = 2;
        qsizetype stream = -1;
        quint32 right = Free;
        quint32 child = Free;
    };
    QList<Placed> placed = {{QStringLiteral("Root Entry"), 5}};
    QHash<QString, qsizetype> storages;
    QHash<qsizetype, qsizetype> lastChild;
    // Entries refer to each other by index in placed, so they are only appended. The names A/x,
    // A/y and z give 1 = A, 2 = x, 3 = y, 4 = z: the root's child is 1, A's child is 2, x's right
    // is 3 and A's right is 4.
    const auto place = [&](qsizetype parent, const Placed& entry) {
        const auto index = placed.size();
        placed.append(entry);
        if (lastChild.contains(parent))
            placed[lastChild[parent]].right = quint32(index);
        else
            placed[parent].child = quint32(index);
        lastChild[parent] = index;
        return index;
    };
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const qsizetype slash = streams[i].first.indexOf(QLatin1Char('/'));
        qsizetype parent = 0;
        if (slash >= 0) {
            const QString storage = streams[i].first.first(slash);
            if (!storages.contains(storage))
                storages.insert(storage, place(0, {storage, 1}));
            parent = storages.value(storage);
        }
        // Without a slash, slash is -1 and mid(0) keeps the whole name.
        place(parent, {streams[i].first.mid(slash + 1), 2, i});
    }
    const auto entries = static_cast<int>(placed.size());
    const int directorySectors = (entries * EntrySize + SectorSize - 1) / SectorSize;

    // The streams' content, each in mini sectors of its own, one after the other.
    QByteArray miniStream;
    QList<quint32> miniStarts;
    QByteArray miniTable;
    for (const auto& stream : streams) {
        const QByteArray& content = stream.second;
        const int count = static_cast<int>((content.size() + MiniSize - 1) / MiniSize);
        // Exact, as the mini stream is padded to a multiple of 64 after each stream. Contents of
        // 100 and 10 bytes start at mini sectors 0 and 2, and the table reads 1, end, end.
        const auto first = static_cast<quint32>(miniStream.size() / MiniSize);
        miniStarts.append(content.isEmpty() ? EndOfChain : first);
        for (int i = 0; i < count; ++i)
            appendLongWord(miniTable, i + 1 == count ? EndOfChain : first + quint32(i) + 1);
        miniStream += content;
        miniStream.resize((miniStream.size() + MiniSize - 1) / MiniSize * MiniSize, '\0');
    }
    const bool hasMini = !miniStream.isEmpty();
    while (miniTable.size() % SectorSize != 0)
        appendLongWord(miniTable, Free);
    miniStream.resize((miniStream.size() + SectorSize - 1) / SectorSize * SectorSize, '\0');
    // Sectors are counted from just after the 512-byte header. With two directory sectors the mini
    // table is sector 3 and the mini stream starts at 4; without content neither exists.
    const quint32 miniTableSector = 1 + directorySectors;
    const quint32 miniStreamSector = miniTableSector + (hasMini ? 1 : 0);
    const int miniStreamSectors = static_cast<int>(miniStream.size() / SectorSize);

    // The header: version 3, 512-byte sectors, one allocation table sector (sector 0), the
    // directory from sector 1 on, then the mini allocation table and the mini stream.
    QByteArray file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.append(16, '\0');
    appendWord(file, 0x3E);
    appendWord(file, 3);
    appendWord(file, 0xFFFE);
    // Sector sizes as powers of two: 9 for 512 and, next, 6 for 64. They must match SectorSize and
    // MiniSize.
    appendWord(file, 9);
    appendWord(file, 6);
    file.append(6, '\0');
    appendLongWord(file, 0);
    appendLongWord(file, 1);
    appendLongWord(file, 1);
    appendLongWord(file, 0);
    // Streams shorter than this are looked up in the mini stream, where this writer puts every
    // one, so no content may reach 4096 bytes.
    appendLongWord(file, 4096);
    appendLongWord(file, hasMini ? miniTableSector : EndOfChain);
    appendLongWord(file, hasMini ? 1 : 0);
    appendLongWord(file, EndOfChain);
    appendLongWord(file, 0);
    appendLongWord(file, 0);
    // The 0 just written names sector 0 as the allocation table; 108 free slots bring the header
    // to exactly 512 bytes.
    for (int i = 1; i < 109; ++i)
        appendLongWord(file, Free);

    // The allocation table: itself, the directory's chain, the mini table, the mini stream.
    QByteArray fat;
    appendLongWord(fat, 0xFFFFFFFD);
    for (int sector = 1; sector <= directorySectors; ++sector)
        appendLongWord(fat, sector == directorySectors ? EndOfChain : quint32(sector + 1));
    if (hasMini)
        appendLongWord(fat, EndOfChain);
    for (int i = 0; i < miniStreamSectors; ++i)
        appendLongWord(fat,
                       i + 1 == miniStreamSectors ? EndOfChain : miniStreamSector + quint32(i) + 1);
    while (fat.size() < SectorSize)
        appendLongWord(fat, Free);
    file += fat;

    QByteArray directory;
    for (const Placed& entry : placed) {
        quint32 start = 0;
        quint32 size = 0;
        // The root entry is where readers find the mini stream: its start and size describe the
        // padded whole.
        if (entry.type == 5) {
            start = hasMini ? miniStreamSector : EndOfChain;
            size = static_cast<quint32>(miniStream.size());
        } else if (entry.stream >= 0) {
            start = miniStarts[entry.stream];
            size = static_cast<quint32>(streams[entry.stream].second.size());
        }
        QByteArray bytes(reinterpret_cast<const char*>(entry.name.utf16()), 2 * entry.name.size());
        // The name field is 64 bytes including a two-byte terminator, so a name may have at most
        // 31 characters. The length written next counts the terminator: "Root Entry" gives 22.
        bytes.resize(64, '\0');
        appendWord(bytes, static_cast<quint16>(2 * entry.name.size() + 2));
        bytes.append(static_cast<char>(entry.type));
        bytes.append('\1');
        appendLongWord(bytes, Free);
        appendLongWord(bytes, entry.right);
        appendLongWord(bytes, entry.child);
        bytes.resize(0x74, '\0');
        appendLongWord(bytes, start);
        appendLongWord(bytes, size);
        appendLongWord(bytes, 0);
        directory += bytes;
    }
    directory.resize(directorySectors * SectorSize, '\0');
    // This order has to match the sector numbers worked out above.
    return file + directory + (hasMini ? miniTable : QByteArray()) + miniStream;
}

QByteArray presentationPackage(const QByteArray& mimeType, const QByteArray& meta,
                               const QByteArray& content,
                               const QList<std::pair<QByteArray, QByteArray>>& others)
{
    // The mimetype entry has to stay first, since packageMimetype looks only at the first local
    // header.
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"mimetype", mimeType},
        {"content.xml", content.isEmpty()
                            ? QByteArray("<?xml version=\"1.0\"?><office:document-content/>")
                            : content},
    };
    if (!meta.isEmpty())
        entries.append({"meta.xml", meta});
    return zipArchive(entries + others);
}

QByteArray zipArchive(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const auto& entry : entries) {
        const QByteArray& name = entry.first;
        const QByteArray& data = entry.second;
        const auto offset = static_cast<quint32>(archive.size());
        // Both headers share their middle fields, so one lambda writes either; the central one
        // adds a version in front and five fields behind, ending with the offset of the local
        // header.
        auto header = [&](QByteArray& out, bool central) {
            appendLongWord(out, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                appendWord(out, 20);
            appendWord(out, 20);
            appendWord(out, 0);
            appendWord(out, 0); // stored
            appendWord(out, 0);
            appendWord(out, 0);
            appendLongWord(out, crc32(data));
            appendLongWord(out, static_cast<quint32>(data.size()));
            appendLongWord(out, static_cast<quint32>(data.size()));
            appendWord(out, static_cast<quint16>(name.size()));
            appendWord(out, 0);
            if (central) {
                appendWord(out, 0);
                appendWord(out, 0);
                appendWord(out, 0);
                appendLongWord(out, 0);
                appendLongWord(out, offset);
            }
            out.append(name);
        };
        header(archive, false);
        archive.append(data);
        header(directory, true);
    }
    const auto directoryOffset = static_cast<quint32>(archive.size());
    archive.append(directory);
    appendLongWord(archive, 0x06054b50u);
    appendWord(archive, 0);
    appendWord(archive, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same
    // here.
    appendWord(archive, static_cast<quint16>(entries.size()));
    appendWord(archive, static_cast<quint16>(entries.size()));
    appendLongWord(archive, static_cast<quint32>(directory.size()));
    appendLongWord(archive, directoryOffset);
    appendWord(archive, 0);
    return archive;
}

QList<std::pair<QByteArray, QByteArray>> unzip(const QByteArray& archive)
{
    QList<std::pair<QByteArray, QByteArray>> entries;
    const qsizetype end = archive.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0)
        throw Failure(QStringLiteral("not a zip archive"));
    const auto word = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(archive.constData() + at);
    };
    const auto longWord = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(archive.constData() + at);
    };
    qsizetype at = longWord(end + 16);
    for (int i = 0; i < word(end + 10); ++i) {
        const quint16 method = word(at + 10);
        const qsizetype packed = longWord(at + 20);
        const qsizetype size = longWord(at + 24);
        const qsizetype nameLength = word(at + 28);
        const qsizetype local = longWord(at + 42);
        const QByteArray name = archive.mid(at + 46, nameLength);
        at += 46 + nameLength + word(at + 30) + word(at + 32);
        // The lengths are read again from the local header because its extra field may differ in
        // length from the one in the directory.
        const qsizetype start = local + 30 + word(local + 26) + word(local + 28);
        QByteArray data = archive.mid(start, packed);
        if (method == 8) {
            QByteArray plain(size, Qt::Uninitialized);
            z_stream stream{};
            // Negative window bits select raw deflate data, since a zip entry carries no zlib
            // header or checksum.
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef*>(data.data());
            stream.avail_in = static_cast<uInt>(data.size());
            stream.next_out = reinterpret_cast<Bytef*>(plain.data());
            stream.avail_out = static_cast<uInt>(plain.size());
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            data = plain;
        }
        entries.append({name, data});
    }
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("cannot write ") + path);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::pair<QString, QByteArray> summaryInCodePage(quint16 codePage)
{
    // Six long words make 24 bytes, the size in the first. The property's value starts at 16,
    // after size, count, id and offset; type 2 is the 16-bit integer, padded to a long word.
    const QByteArray section = littleEndian32(24) + littleEndian32(1) + littleEndian32(1) +
                               littleEndian32(16) + littleEndian32(2) + littleEndian32(codePage);
    // The section follows 4 + 20 + 4 + 16 + 4 = 48 bytes of header, and that offset is the last
    // field before it.
    return {QStringLiteral("\x05"
                           "SummaryInformation"),
            QByteArray("\xFE\xFF\0\0", 4) + QByteArray(20, '\0') + littleEndian32(1) +
                QByteArray(16, '\0') + littleEndian32(48) + section};
}

QByteArray embeddedObject(const QByteArray& typeName, std::optional<quint16> codePage,
                          const QString& unicodeName)
{
    QByteArray compObj = QByteArray(28, '\0') +
                         littleEndian32(static_cast<quint32>(typeName.size() + 1)) + typeName +
                         '\0' + QByteArray(8, '\0');
    if (!unicodeName.isEmpty()) {
        // This marker announces the Unicode part. The length counts UTF-16 units with the
        // terminator, so a three-letter name gives 4.
        compObj += littleEndian32(0x71B239F4) +
                   littleEndian32(static_cast<quint32>(unicodeName.size() + 1));
        for (const QChar unit : unicodeName)
            compObj += QByteArray(1, char(unit.unicode() & 0xFF)) + char(unit.unicode() >> 8);
        compObj += QByteArray(2, '\0');
    }
    // Without a Unicode name these zeros stand where the marker would be, so that part reads as
    // absent.
    compObj += QByteArray(8, '\0');
    // The literal is split because C is a hex digit and would otherwise be taken into the \x01
    // escape.
    QList<std::pair<QString, QByteArray>> streams = {{QStringLiteral("\x01"
                                                                     "CompObj"),
                                                      compObj}};
    if (codePage)
        streams.append(summaryInCodePage(*codePage));
    return test::compoundFile(streams);
}

} // namespace tallowmere::test

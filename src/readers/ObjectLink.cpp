#include "ObjectLink.h"

#include "CodePageText.h"
#include "CompoundFile.h"
#include "FileBytes.h"

#include <zlib.h>

namespace tallowmere {

namespace {

// The class id of a file moniker ({00000303-0000-0000-C000-000000000046}) as it is written.
const QByteArray
    FileMonikerClass("\x03\x03\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
constexpr quint32 OleStreamVersion = 0x02000001;
constexpr quint32 LinkedObjectFlag = 0x1;
constexpr quint16 FileMonikerVersion = 0xDEAD;
constexpr quint32 LongestAnsiPath = 32767;
constexpr qint64 LargestOleStream = 64 * 1024;

} // namespace

std::optional<QByteArray> objectStorage(const QByteArray& stream, const Record& record, qint64 most,
                                        ReadBudget& budget)
{
    constexpr quint16 Compressed = 1;
    if (record.instance != Compressed) {
        if (record.length > most)
            return std::nullopt;
        budget.keep(record.length);
        return stream.mid(record.body, record.length);
    }
    if (record.length < 4)
        return std::nullopt;
    const quint32 size = longWord(stream, record.body);
    if (size > most)
        return std::nullopt;
    budget.read(size);
    QByteArray storage(size, Qt::Uninitialized);
    z_stream inflater{};
    if (inflateInit(&inflater) != Z_OK)
        return std::nullopt;
    inflater.next_in =
        reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData() + record.body + 4));
    inflater.avail_in = uInt(record.length - 4);
    inflater.next_out = reinterpret_cast<Bytef*>(storage.data());
    inflater.avail_out = uInt(size);
    const int status = inflate(&inflater, Z_FINISH);
    const bool whole = status == Z_STREAM_END && inflater.total_out == size;
    inflateEnd(&inflater);
    if (!whole)
        return std::nullopt;
    return storage;
}

std::optional<QString> fileMonikerPath(const QByteArray& bytes, qint64 at,
                                       std::optional<int> codePage)
{
    const auto fits = [&](qint64 length) { return at >= 0 && length <= bytes.size() - at; };
    if (!fits(16) || bytes.mid(at, 16) != FileMonikerClass)
        return std::nullopt;
    at += 16;
    // How many parent folders the path starts with, and the path in ANSI with its end mark.
    if (!fits(6))
        return std::nullopt;
    const quint32 ansiLength = longWord(bytes, at + 2);
    at += 6;
    if (ansiLength > LongestAnsiPath || !fits(ansiLength))
        return std::nullopt;
    const QByteArray ansi = bytes.mid(at, ansiLength);
    at += ansiLength;
    // The server part's length, the version, reserved fields, then the size of the Unicode path
    // (with its own length and a key before it), none when the ANSI one says it all.
    if (!fits(28) || word(bytes, at + 2) != FileMonikerVersion)
        return std::nullopt;
    const quint32 unicodeSize = longWord(bytes, at + 24);
    at += 28;
    if (unicodeSize == 0)
        return textInCodePage(untilEndMark(ansi), codePage);
    if (unicodeSize < 6 || !fits(unicodeSize))
        return std::nullopt;
    const quint32 unicodeBytes = longWord(bytes, at);
    if (unicodeBytes > unicodeSize - 6)
        return std::nullopt;
    return textFromUtf16(bytes.mid(at + 6, unicodeBytes));
}

QString linkSourceFile(const QByteArray& storage, std::optional<int> codePage, ReadBudget& budget)
{
    return inMemoryFile(storage, [&](int descriptor, qint64 size) -> QString {
        std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
        if (!file)
            return {};
        const std::optional<QByteArray> ole = file->stream(QStringLiteral("\x01"
                                                                          "Ole"),
                                                           LargestOleStream);
        // A version, flags (a link's say so), how it is updated, a reserved field; then the
        // monikers: a reserved one, the one relative to the deck and the absolute one, each
        // after its size. Each is found by its class id and read whole, so the last one read is
        // the absolute one where there is one.
        constexpr qint64 HeaderSize = 20;
        if (!ole || ole->size() < HeaderSize || longWord(*ole, 0) != OleStreamVersion ||
            (longWord(*ole, 4) & LinkedObjectFlag) == 0)
            return {};
        QString path;
        for (qint64 at = ole->indexOf(FileMonikerClass, HeaderSize); at >= 0;
             at = ole->indexOf(FileMonikerClass, at + 1))
            if (const std::optional<QString> found = fileMonikerPath(*ole, at, codePage);
                found && !found->isEmpty())
                path = *found;
        return path;
    });
}

} // namespace tallowmere

#include "PresentationPackage.h"

#include <QFile>
#include <QtEndian>

namespace tallowmere {

namespace {

constexpr qint64 LocalHeaderSize = 30;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 LongestComment = 0xFFFF;

quint16 word(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 longWord(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

bool startsWithPresentationMimeType(QFile& file)
{
    const QByteArray mimeType(PresentationMimeType);
    const QByteArray name("mimetype");
    const QByteArray head = file.read(LocalHeaderSize + name.size());
    if (head.size() < LocalHeaderSize + name.size() || !head.startsWith("PK\x03\x04"))
        return false;
    const bool stored = word(head, 8) == 0;
    const qint64 extra = word(head, 28);
    if (!stored || word(head, 26) != name.size() || head.mid(LocalHeaderSize) != name ||
        longWord(head, 18) != static_cast<quint32>(mimeType.size()))
        return false;
    if (!file.seek(LocalHeaderSize + name.size() + extra))
        return false;
    return file.read(mimeType.size()) == mimeType;
}

bool centralDirectoryListsContent(QFile& file)
{
    const qint64 size = file.size();
    const qint64 tailSize = std::min(size, EndRecordSize + LongestComment);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    const qint64 end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + EndRecordSize > tail.size())
        return false;
    const qint64 directorySize = longWord(tail, end + 12);
    const qint64 directoryOffset = longWord(tail, end + 16);
    const qint64 endOffset = size - tailSize + end;
    // The directory must end right where the end record starts: a cut archive does not.
    if (directoryOffset + directorySize != endOffset)
        return false;
    if (!file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != directorySize)
        return false;
    for (qint64 at = 0; at + CentralHeaderSize <= directory.size();) {
        if (!directory.mid(at, 4).startsWith("PK\x01\x02"))
            return false;
        const qint64 nameLength = word(directory, at + 28);
        const qint64 skip = nameLength + word(directory, at + 30) + word(directory, at + 32);
        if (directory.mid(at + CentralHeaderSize, nameLength) == "content.xml")
            return true;
        at += CentralHeaderSize + skip;
    }
    return false;
}

} // namespace

bool isPresentationPackage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return startsWithPresentationMimeType(file) && centralDirectoryListsContent(file);
}

} // namespace tallowmere

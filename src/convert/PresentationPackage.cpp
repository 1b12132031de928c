#include "PresentationPackage.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The bytes at the offset, fewer at the end of the file.
QByteArray readAt(int descriptor, qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(descriptor, bytes.data() + got, static_cast<size_t>(length - got),
                                  static_cast<off_t>(offset + got));
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

bool startsWithPresentationMimeType(int descriptor)
{
    const QByteArray mimeType(PresentationMimeType);
    const QByteArray name("mimetype");
    // The header, the name and, as the office writes it, the content right after.
    const QByteArray head = readAt(descriptor, 0, LocalHeaderSize + name.size() + mimeType.size());
    if (head.size() < LocalHeaderSize + name.size() || !head.startsWith("PK\x03\x04"))
        return false;
    const bool stored = word(head, 8) == 0;
    const qint64 extra = word(head, 28);
    if (!stored || word(head, 26) != name.size() ||
        head.mid(LocalHeaderSize, name.size()) != name ||
        longWord(head, 18) != static_cast<quint32>(mimeType.size()))
        return false;
    const qint64 content = LocalHeaderSize + name.size() + extra;
    return (extra == 0 ? head.mid(content) : readAt(descriptor, content, mimeType.size())) ==
           mimeType;
}

bool centralDirectoryListsContent(int descriptor, qint64 size)
{
    const qint64 tailSize = std::min(size, EndRecordSize + LongestComment);
    const QByteArray tail = readAt(descriptor, size - tailSize, tailSize);
    const qint64 end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + EndRecordSize > tail.size())
        return false;
    const qint64 directorySize = longWord(tail, end + 12);
    const qint64 directoryOffset = longWord(tail, end + 16);
    const qint64 endOffset = size - tailSize + end;
    // The directory must end right where the end record starts: a cut archive does not.
    if (directoryOffset + directorySize != endOffset)
        return false;
    const qint64 tailStart = size - tailSize;
    const QByteArray directory = directoryOffset >= tailStart
                                     ? tail.mid(directoryOffset - tailStart, directorySize)
                                     : readAt(descriptor, directoryOffset, directorySize);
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
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info
    {
    };
    const bool valid = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                       startsWithPresentationMimeType(descriptor) &&
                       centralDirectoryListsContent(descriptor, info.st_size);
    ::close(descriptor);
    return valid;
}

} // namespace tallowmere

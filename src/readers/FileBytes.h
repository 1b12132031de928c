#pragma once

#include "OpenDescriptor.h"
#include "ReadBudget.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

// The bytes of an open file at the offset; fewer at its end (or on a read error). The length is
// charged to the budget before anything is allocated.
QByteArray readBytesAt(int descriptor, qint64 offset, qint64 length, ReadBudget& budget);

// The little-endian numbers of a file format at the offset of bytes read from it (the caller
// has made sure they are there).
inline quint16 word(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
inline quint32 longWord(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The same numbers appended to bytes being written in such a format.
inline void appendWord(QByteArray& bytes, quint16 value)
{
    char little[2];
    qToLittleEndian(value, little);
    bytes.append(little, 2);
}
inline void appendLongWord(QByteArray& bytes, quint32 value)
{
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

// Runs the look on the regular file at the path, given its open descriptor and size; never
// follows a link and never blocks on a pipe. A default result when the path is anything else.
template <class Look> auto withRegularFile(const QString& path, Look look) -> decltype(look(0, 0))
{
    const QByteArray native = QFile::encodeName(path);
    const OpenDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    if (file.get() >= 0 && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode))
        return look(file.get(), static_cast<qint64>(info.st_size));
    return {};
}

// Runs the look on the bytes as an open file (for the readers that work on one); a default
// result when no such file can be made.
template <class Look> auto inMemoryFile(const QByteArray& bytes, Look look) -> decltype(look(0, 0))
{
    const OpenDescriptor file(::memfd_create("tallowmere-bytes", MFD_CLOEXEC));
    if (file.get() < 0 ||
        ::write(file.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        return {};
    return look(file.get(), bytes.size());
}

} // namespace tallowmere

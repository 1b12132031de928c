/*
 * Reads a range of an open file with positioned reads, so the descriptor's own offset stays where
 * it was.
 */
#include "FileBytes.h"

namespace tallowmere {

QByteArray readBytesAt(int descriptor, qint64 offset, qint64 length, ReadBudget& budget)
{
    if (length <= 0 || offset < 0)
        return {};
    budget.read(length);
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(descriptor, bytes.data() + got, static_cast<size_t>(length - got),
                                  static_cast<off_t>(offset + got));
        if (n <= 0)
            break;
        got += n;
    }
    // Cuts off the tail that no read filled, as it was left uninitialized.
    bytes.truncate(got);
    return bytes;
}

} // namespace tallowmere

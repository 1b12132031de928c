#pragma once

#include "SourceRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

namespace tallowmere {

// The entries of a list file ("-" for standard input): one a line, or NUL-separated. Empty
// entries are left out. Throws Failure when the file cannot be read.
QStringList readSourceList(const QString& file, bool nullSeparated);

// The sources of a batch: files as given, folders searched for the extension as the window's
// folder intake does. OpenDocument presentations are not sources: they are told to skipped
// with the reason AlreadyOpenDocument. Each file appears once however often it is reached (the same
// canonical path). What a folder walk leaves out is told to skipped, as is a folder that is not
// there.
struct BatchSource
{
    QString path;
    qint64 size = 0; // 0 when it cannot be read
    quint64 device = 0;
    quint64 inode = 0; // with device: which file it is (0 when it cannot be read)
};
// A stop ends the search at once: what was found so far is returned.
QList<BatchSource>
gatherSources(const QStringList& items, const QString& extension,
              const std::function<void(const QString& path, const QString& reason)>& skipped,
              std::stop_token stop = {});

// The bytes of a name that arrived with stand-ins (U+FFFD) for bytes the system's encoding
// cannot read: each such part of the path is looked up in its folder, among the names that read
// the same. Empty when the name holds no stand-in or is not there.
QByteArray nameBytes(const QString& path);
// Bytes as a report writes them: printable ASCII as it is (a backslash doubled), every other
// byte as \xNN.
QString escapedBytes(const QByteArray& bytes);

// True when the source belongs to share K of N. The choice depends on the path alone, so that N
// runs over the same sources, in any order and on any machines, take each source exactly once.
bool inShard(const QString& source, int shard, int shards);

} // namespace tallowmere

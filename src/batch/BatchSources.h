#pragma once

#include "SourceRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

namespace tallowmere {

struct BatchJob;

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

// How assignOutputs looks at what already stands under the names it hands out.
struct OutputAssignment
{
    // The sources whose names this run needs (its share); empty: all of them.
    std::function<bool(const QString& source)> decides;
    // Results at the source's path relative to this folder, below the output folder (a mirrored
    // tree); empty: straight into the output folder (or beside each source).
    QString treeRoot;
    // What stands under a name; lookAtExistingResult unless a test gives another.
    std::function<ExistingResult(const QString& output)> lookAtResult;
    // Once stopped, the names not decided yet stay the plain ones, unlooked at: their sources
    // are not converted.
    std::stop_token stop;
};

// The jobs for these sources: results into the folder (when given) or beside each source. A
// source keeps the name whose result records it. Where several sources would give the same
// result, or the name holds the result of another source, the first of them in path order takes
// the name (when it is free or holds no record) and the others become "name (2).odp" and so on,
// whatever the order of the sources; a note says so. A result that records another source is
// never handed to this one, so names stay the same from run to run.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes, const OutputAssignment& assignment = {});

} // namespace tallowmere

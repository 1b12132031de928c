#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tallowmere {

struct BatchJob;

// The entries of a list file ("-" for standard input): one a line, or NUL-separated. Empty
// entries are left out. Throws Failure when the file cannot be read.
QStringList readSourceList(const QString& file, bool nullSeparated);

// The sources of a batch: files as given, folders searched for the extension as the window's
// folder intake does. Each file appears once however often it is reached (the same canonical
// path). What a folder walk leaves out is told to skipped, as is a folder that is not there.
struct BatchSource
{
    QString path;
    qint64 size = 0; // 0 when it cannot be read
};
QList<BatchSource>
gatherSources(const QStringList& items, const QString& extension,
              const std::function<void(const QString& path, const QString& reason)>& skipped);

// True when the source belongs to share K of N. The choice depends on the path alone, so that N
// runs over the same sources, in any order and on any machines, take each source exactly once.
bool inShard(const QString& source, int shard, int shards);

// The jobs for these sources: results into the folder (when given) or beside each source. Where
// several sources would give the same result, the first of them in path order keeps the name
// and the others become "name (2).odp" and so on, whatever the order of the sources; a note
// says so.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes);

} // namespace tallowmere

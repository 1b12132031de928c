#pragma once

#include "FileConversion.h"
#include "SourceRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

namespace tallowmere {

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
    // How long a look at one file standing under a name may take.
    int lookSeconds = engine_defaults::CallTimeoutSeconds;
};

// The jobs for these sources: results into the folder (when given) or beside each source. A
// source keeps the name whose result records it. Where several sources would give the same
// result, or the name holds the result of another source, the first of them in path order takes
// the name (when it is free) and the others become "name (2).odp" and so on; a file that is no
// result of ours (one that records no source) is never replaced either. Names are given
// whatever the order of the sources; a note says so. A result that records another source is
// never handed to this one, so names stay the same from run to run.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes, const OutputAssignment& assignment = {});

} // namespace tallowmere

#pragma once

#include <QString>

namespace tallowmere {

// The result of one source: its name without the last extension plus ".odp", in the chosen
// folder or in the source's own folder.
QString outputPath(const QString& sourcePath, bool intoFolder, const QString& folder);

// Throws Failure when the output's name is longer than its folder's file system allows.
void checkOutputName(const QString& outputPath);

// Throws Failure when storing to the output would write over the source itself.
void refuseOverwritingSource(const QString& sourcePath, const QString& outputPath);

} // namespace tallowmere

#pragma once

#include "MigrationWarning.h"

namespace tallowmere {

// What the source deck holds that no result keeps as it was (macros, a signature, ink, ActiveX
// controls, linked objects, SmartArt, an old format), read from its package or compound file
// without an office. Nothing for a deck without such parts, or one too damaged to read.
QList<MigrationWarning> sourceWarnings(int descriptor, qint64 size);

// The sentence for one, or the one for many with the count in place of %1.
QString counted(qsizetype count, const char* one, const char* many);

} // namespace tallowmere

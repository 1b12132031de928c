#pragma once

#include "MigrationWarning.h"

namespace tallowmere {

// What the source deck holds that no result keeps as it was (macros, a signature, ink, ActiveX
// controls, linked objects, SmartArt, an old format), read from its package or compound file
// without an office. Nothing for a deck without such parts, or one too damaged to read.
QList<MigrationWarning> sourceWarnings(int descriptor, qint64 size);

// "1 SmartArt diagram", "3 SmartArt diagrams".
QString counted(qsizetype count, const QString& one, const QString& many);

} // namespace tallowmere

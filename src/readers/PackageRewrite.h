#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QMap>

namespace tallowmere {

// Writes to the descriptor "out" a copy of the zip archive read from "in", with the named
// members' content replaced (deflated anew) and the added members after the rest; every other
// member is copied packed as it is, in the same order, with the same names, times and
// checksums. False when the archive cannot be copied so (its directory is damaged, it needs
// zip64): what was written to "out" is then to be thrown away.
bool copyPackageReplacing(int in, qint64 size, const QMap<QByteArray, QByteArray>& replaced,
                          const QMap<QByteArray, QByteArray>& added, int out, ReadBudget& budget);

} // namespace tallowmere

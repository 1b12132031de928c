/*
 * Turns an open dialog's choice into rows; an empty or single choice skips the rebuilding and
 * returns as given.
 */
#include "DialogIntake.h"

namespace tallowmere {

QStringList rowsFromOpenDialog(const QStringList& chosen)
{
    if (chosen.size() <= 1)
        return chosen;
    QStringList rows;
    rows.reserve(chosen.size());
    for (const QString& path : chosen)
        rows.append(collapseSeparators(folderOf(path) + separator() + fileNameOf(path)));
    return rows;
}

} // namespace tallowmere

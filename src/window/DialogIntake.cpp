#include "DialogIntake.h"

namespace tallowmere {

QStringList rowsFromOpenDialog(const QStringList& chosen, PathStyle style)
{
    if (chosen.size() <= 1)
        return chosen;
    QStringList rows;
    rows.reserve(chosen.size());
    for (const QString& path : chosen)
        rows.append(CleanPath(
            GetFolderPath(path, style) + separator(style) + GetFileName(path, style), style));
    return rows;
}

} // namespace tallowmere

#include "RunReport.h"

#include <QStringList>
#include <algorithm>

namespace tallowmere {

int RunReport::failures() const
{
    return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [](const Entry& entry) { return entry.failed; }));
}

QString RunReport::heading(const Entry& entry)
{
    return entry.failed ? QStringLiteral("Failed: ") : QStringLiteral("Converted with warnings: ");
}

QString RunReport::text() const
{
    QString text;
    for (const Entry& entry : m_entries) {
        text += heading(entry) + entry.file + QLatin1Char('\n');
        for (const QString& line : entry.what.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    return text;
}

} // namespace tallowmere

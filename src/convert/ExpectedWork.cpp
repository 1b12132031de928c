#include "ExpectedWork.h"

#include "EngineDefaults.h"
#include "PathHelpers.h"
#include "PresentationPackage.h"

#include <algorithm>

namespace tallowmere {

namespace {

bool isChartPart(const QByteArray& name)
{
    // "ppt/charts/chartN.xml"; the charts' relations and styles lie beside them.
    static const QByteArray folder = "ppt/charts/chart";
    if (!name.startsWith(folder) || !name.endsWith(".xml"))
        return false;
    const QByteArray number = name.mid(folder.size(), name.size() - folder.size() - 4);
    return std::all_of(number.cbegin(), number.cend(),
                       [](char digit) { return digit >= '0' && digit <= '9'; });
}

// Only Office Open XML decks are looked into (their zip directory alone); the older kinds
// are not opened at all.
int chartCount(const QString& path, std::stop_token stop)
{
    if (!isOfficeOpenXmlPresentationName(path))
        return 0;
    try {
        ReadBudget budget(std::move(stop),
                          std::chrono::seconds(engine_defaults::CallTimeoutSeconds));
        const QList<QByteArray> names = packageMemberNames(path, budget);
        return static_cast<int>(std::count_if(names.cbegin(), names.cend(), isChartPart));
    } catch (const LookEnded&) {
        return 0; // the file's own look says what is wrong with it
    }
}

} // namespace

qint64 expectedWork(const QString& path, qint64 size, std::stop_token stop)
{
    return size + ChartWork * chartCount(path, std::move(stop));
}

} // namespace tallowmere

#pragma once

#include <QThread>
#include <algorithm>

// What both front ends start from when nobody chose otherwise: how many offices work at once,
// how much memory each may use and how long one call may take. Batch mode's options and the
// window's settings keys change them.
namespace tallowmere::engine_defaults {

// One office per core, at most four.
inline int offices()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}
// The most offices anyone may ask for: four per core.
inline int mostOffices()
{
    return 4 * std::max(1, QThread::idealThreadCount());
}
inline constexpr long MemoryCeilingMiB = 2048;
inline constexpr long LeastMemoryCeilingMiB = 256;
inline constexpr int CallTimeoutSeconds = 120;

} // namespace tallowmere::engine_defaults

#include "ProgressBar.h"

#include <QFontMetrics>

namespace tallowmere {

void ProgressBar::setCaption(const QString& start, const QString& middle, const QString& end)
{
    if (start == m_start && middle == m_middle && end == m_end)
        return;
    m_start = start;
    m_middle = middle;
    m_end = end;
    const QString whole = caption();
    // Setting the description announces its change to assistive tools.
    setAccessibleDescription(whole);
    update();
}

QString ProgressBar::text() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room inside the bar's frame, with a little to spare at either end.
    const int room = contentsRect().width() - 2 * metrics.averageCharWidth();
    const QString whole = caption();
    if (m_middle.isEmpty() || metrics.horizontalAdvance(whole) <= room)
        return whole;
    const int left = room - metrics.horizontalAdvance(m_start + m_end);
    return m_start + metrics.elidedText(m_middle, Qt::ElideRight, std::max(0, left)) + m_end;
}

} // namespace tallowmere

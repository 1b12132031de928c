/*
 * Carries out one pointer step of a drag: swaps two row texts, lets the carried row number follow,
 * and tells the caller what to select and scroll to.
 */
#include "RowDrag.h"

#include "FileList.h"

namespace tallowmere {

RowDrag::Step RowDrag::move(FileList& list, int hitRow, int screenY)
{
    Step step;
    if (!m_isDragging)
        return step;
    // A row that was removed since it was clicked is no longer carried.
    const bool dragValid = m_dragRow >= 1 && m_dragRow <= list.count();
    if (hitRow < 1 || hitRow > list.count() || !dragValid)
        return step;
    const QString carried = list.rowText(m_dragRow);
    const QString hitText = list.rowText(hitRow);
    // This also holds for another row with an identical path, where the carried row number stays
    // unchanged.
    if (hitText == carried)
        return step;

    list.setRowText(m_dragRow, hitText);
    list.setRowText(hitRow, carried);
    step.select = hitRow;
    m_dragRow = hitRow;
    if (screenY < ScrollUpBelowY && hitRow - 1 > 0)
        step.ensureVisible = hitRow - 1;
    else if (screenY >= ScrollDownFromY && hitRow + 1 <= list.count())
        step.ensureVisible = hitRow + 1;
    return step;
}

} // namespace tallowmere

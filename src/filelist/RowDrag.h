#pragma once

namespace tallowmere {

class FileList;

// Moving a row's text by dragging it inside the list: each pointer step over another row
// swaps the carried text with that row's text (a swap, not an insertion).
class RowDrag
{
public:
    struct Step
    {
        int select = 0;        // row to select after the step, 0 for none
        int ensureVisible = 0; // row to scroll into view, 0 for none
    };

    // Pointer positions on the screen above which the row before, and below which the row
    // after the hit row is scrolled into view.
    static constexpr int ScrollUpBelowY = 305;
    static constexpr int ScrollDownFromY = 365;

    void buttonDown() { m_isDragging = true; }
    void buttonUp() { m_isDragging = false; }
    void rowClicked(int selectedRow) { m_dragRow = selectedRow; }

    // One pointer step over the list; hitRow is 0 when no row is under the pointer.
    Step move(FileList& list, int hitRow, int screenY);

    bool isDragging() const { return m_isDragging; }
    int dragRow() const { return m_dragRow; }

private:
    bool m_isDragging = false;
    int m_dragRow = 0;
};

} // namespace tallowmere

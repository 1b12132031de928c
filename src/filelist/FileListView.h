#pragma once

#include "RowDrag.h"

#include <QTreeView>
#include <functional>

namespace tallowmere {

class FileList;
class PointerPosition;

// The report-style list of the main window: shows a FileList and turns the user's mouse,
// key and drop events into list operations. The window decides what "busy" means.
class FileListView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int ColumnWidthPixels = 467; // 7000 twips
    static constexpr const char* Hint =
        "Drag and drop files here. Double-click item to remove it. Move | line to right and "
        "out of window to reveal full names.";

    FileListView(FileList& list, PointerPosition& pointer, QWidget* parent = nullptr);

    FileList& fileList() { return m_list; }

    // 1-based selection and scrolling; 0 means none.
    int selectedRow() const;
    void selectRow(int index);
    void ensureRowVisible(int index);
    int rowAt(const QPoint& viewportPoint) const;

    void setBusyTest(std::function<bool()> busy) { m_busy = std::move(busy); }
    // While this holds, rows are not moved by dragging.
    void setReorderLockedTest(std::function<bool()> locked) { m_reorderLocked = std::move(locked); }
    void setDragPointerFile(const QString& path) { m_dragPointerFile = path; }
    const RowDrag& rowDrag() const { return m_drag; }

    // Selects the row (1-based) and asks for its menu, as a right click on it does.
    void showRowMenu(int index);
    // Removes the selected row unless the window is busy or nothing is selected.
    void removeSelectedRow();

signals:
    // The pointer moved over the list (the window shows its default pointer again).
    void pointerMovedOver();
    // Local files or folders were dropped onto the list, in the drop's order.
    void pathsDropped(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rowClicked();
    void announceDescriptionChanges(const QModelIndex& first, const QModelIndex& last,
                                    const QList<int>& roles);
    bool busy() const { return m_busy && m_busy(); }

    FileList& m_list;
    PointerPosition& m_pointer;
    std::function<bool()> m_busy;
    std::function<bool()> m_reorderLocked;
    QString m_dragPointerFile;
    RowDrag m_drag;
};

} // namespace tallowmere

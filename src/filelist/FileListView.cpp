#include "FileListView.h"

#include "FileList.h"
#include "FileListAccessible.h"
#include "PointerPosition.h"
#include "RowMarks.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace tallowmere {

namespace {

bool carriesLocalFiles(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

FileListView::FileListView(FileList& list, PointerPosition& pointer, QWidget* parent)
    : QTreeView(parent), m_list(list), m_pointer(pointer)
{
    setModel(&m_list);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column follows the window; a path too long for it loses its middle, not its name
    // (the row's tooltip has it whole).
    setTextElideMode(Qt::ElideMiddle);
    setToolTip(QString::fromLatin1(Hint) + QStringLiteral("\n\n") +
               QString::fromLatin1(RowMarkLegend));
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    setColumnWidth(0, ColumnWidthPixels);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    viewport()->setMouseTracking(true);
    connect(&m_list, &FileList::dataChanged, this, &FileListView::announceDescriptionChanges);
}

void FileListView::announceDescriptionChanges(const QModelIndex& first, const QModelIndex& last,
                                              const QList<int>& roles)
{
    // Assistive tools keep what they read of a row; a row's state in the run is its
    // description, so each change of it is announced.
    if (!QAccessible::isActive() || !roles.contains(Qt::AccessibleDescriptionRole))
        return;
    for (int row = first.row(); row <= last.row(); ++row) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        changed.setChild(FileListAccessible::childIndexOfRow(row));
        QAccessible::updateAccessibility(&changed);
    }
}

int FileListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void FileListView::selectRow(int index)
{
    const QModelIndex cell = m_list.index(index - 1, 0);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}

void FileListView::showRowMenu(int index)
{
    selectRow(index);
    scrollTo(m_list.index(index - 1, 0));
    emit customContextMenuRequested(visualRect(m_list.index(index - 1, 0)).center());
}

void FileListView::ensureRowVisible(int index)
{
    scrollTo(m_list.index(index - 1, 0));
}

int FileListView::rowAt(const QPoint& viewportPoint) const
{
    const QModelIndex cell = indexAt(viewportPoint);
    return cell.isValid() ? cell.row() + 1 : 0;
}

void FileListView::removeSelectedRow()
{
    if (busy() || m_list.count() == 0)
        return;
    const int row = selectedRow();
    if (row == 0)
        return;
    m_list.removeAt(row);
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    m_drag.buttonDown();
    QTreeView::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        rowClicked();
}

void FileListView::rowClicked()
{
    // A missing or unreadable pointer image leaves the normal pointer; the drag goes on.
    const QPixmap image(m_dragPointerFile);
    if (!image.isNull())
        viewport()->setCursor(QCursor(image));
    m_drag.rowClicked(selectedRow());
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    emit pointerMovedOver();
    // A drag lasts while its button is held: a release the list never saw (taken by the rows'
    // menu that the right button opened) ends it at the next step.
    if (m_drag.isDragging() && event->buttons() == Qt::NoButton) {
        m_drag.buttonUp();
        viewport()->setCursor(Qt::ArrowCursor);
    }
    if (!m_drag.isDragging() || (m_reorderLocked && m_reorderLocked())) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const RowDrag::Step step =
        m_drag.move(m_list, rowAt(event->position().toPoint()), m_pointer.screenPosition().y());
    if (step.select != 0)
        selectRow(step.select);
    if (step.ensureVisible != 0)
        ensureRowVisible(step.ensureVisible);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.buttonUp();
    viewport()->setCursor(Qt::ArrowCursor);
    QTreeView::mouseReleaseEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    removeSelectedRow();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        removeSelectedRow();
        return;
    }
    // With no row selected yet, the first Down (or Up) selects the row the cursor is on (the
    // first one), instead of the one after it.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && model() != nullptr &&
        model()->rowCount() > 0 && !selectionModel()->hasSelection()) {
        const QModelIndex first = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
        setCurrentIndex(first);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dropEvent(QDropEvent* event)
{
    if (!carriesLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        paths.append(path);
    }
    event->acceptProposedAction();
    // The items are added once the drop has completed, so that a long folder walk does not
    // keep the file manager that started the drag waiting.
    QMetaObject::invokeMethod(
        this, [this, paths] { emit pathsDropped(paths); }, Qt::QueuedConnection);
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    // The current row is no longer focused: say so, or assistive tools keep it focused.
    const QModelIndex current = currentIndex();
    if (QAccessible::isActive() && current.isValid()) {
        QAccessible::State focus;
        focus.focused = true;
        QAccessibleStateChangeEvent changed(this, focus);
        changed.setChild(FileListAccessible::childIndexOfRow(current.row()));
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace tallowmere

/*
 * Presents the file list to assistive tools as a header followed by one child per row, with names,
 * states and rectangles read live from the view and its model. The list object creates row objects
 * on demand, registers them with Qt and keeps their ids by row number. A row object holds only the
 * view and its number, so it checks isValid before it asks the model or measures the view.
 */
#include "FileListAccessible.h"

#include "FileListView.h"

#include <QHeaderView>
#include <QWindow>

namespace tallowmere {

FileListAccessible::FileListAccessible(FileListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{}

FileListAccessible::~FileListAccessible()
{
    // Row objects have no QObject behind them, so Qt does not drop them when a widget dies; the
    // ids kept here are what releases them.
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

FileListView* FileListAccessible::view() const
{
    return static_cast<FileListView*>(widget());
}

int FileListAccessible::childCount() const
{
    // The child index just past the last row equals the count: with 3 rows this gives 4, the
    // header and three rows.
    return childIndexOfRow(view()->model()->rowCount());
}

QAccessibleInterface* FileListAccessible::child(int index) const
{
    // Index 0 becomes row -1, the header. With 3 rows, index 4 becomes row 3 and gets null.
    const int row = rowOfChildIndex(index);
    if (row < FileRowAccessible::HeaderRow || row >= view()->model()->rowCount())
        return nullptr;
    // Objects are kept by position, not by path. After a removal, the same object describes
    // whatever row now has its number, and one past the end stays here but is invalid until the
    // list grows again.
    auto known = m_rows.constFind(row);
    if (known != m_rows.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* created = new FileRowAccessible(view(), row);
    // Registering hands the object to Qt's cache, which owns it from here on; only the id is kept.
    m_rows.insert(row, QAccessible::registerAccessibleInterface(created));
    return created;
}

int FileListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (const auto* row = dynamic_cast<const FileRowAccessible*>(child))
        return row->isValid() ? childIndexOfRow(row->row()) : -1;
    return -1;
}

QAccessibleInterface* FileListAccessible::childAt(int x, int y) const
{
    const QPoint global(x, y);
    QHeaderView* header = view()->header();
    // The header is a widget of its own outside the viewport, so it is tested first and in its own
    // coordinates; indexAt below expects viewport coordinates.
    if (header->isVisible() && header->rect().contains(header->mapFromGlobal(global)))
        return child(childIndexOfRow(FileRowAccessible::HeaderRow));
    const QModelIndex cell = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return cell.isValid() ? child(childIndexOfRow(cell.row())) : nullptr;
}

QAccessibleInterface* FileListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    return child(childIndexOfRow(current.row()));
}

bool FileRowAccessible::isValid() const
{
    // The view pointer turns null when the view is destroyed, and the row count may have shrunk
    // since this object was made.
    return m_view != nullptr && m_row >= HeaderRow && m_row < m_view->model()->rowCount();
}

QAccessible::Role FileRowAccessible::role() const
{
    return m_row == HeaderRow ? QAccessible::ColumnHeader : QAccessible::ListItem;
}

QWindow* FileRowAccessible::window() const
{
    return m_view != nullptr ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* FileRowAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view.data());
}

QString FileRowAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    if (m_row == HeaderRow)
        return kind == QAccessible::Name
                   ? m_view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()
                   : QString();
    const QModelIndex cell = m_view->model()->index(m_row, 0);
    switch (kind) {
    case QAccessible::Name:
        return cell.data(Qt::DisplayRole).toString();
    case QAccessible::Description:
        return cell.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

QRect FileRowAccessible::rect() const
{
    if (!isValid())
        return {};
    if (m_row == HeaderRow) {
        const QHeaderView* header = m_view->header();
        const QRect local(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                          header->height());
        return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    const QRect local = m_view->visualRect(m_view->model()->index(m_row, 0));
    return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

void* FileRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList FileRowAccessible::actionNames() const
{
    // The menu is opened by a signal that belongs to the custom context menu policy, so under
    // another policy no action is offered.
    if (!isValid() || m_row == HeaderRow || m_view->contextMenuPolicy() != Qt::CustomContextMenu)
        return {};
    return {showMenuAction()};
}

void FileRowAccessible::doAction(const QString& action)
{
    // Asking actionNames again refuses the action for a stale row or the header. The view counts
    // rows from 1, hence the added one.
    if (action == showMenuAction() && actionNames().contains(action))
        m_view->showRowMenu(m_row + 1);
}

QAccessible::State FileRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    if (m_row == HeaderRow) {
        state.invisible = !m_view->isVisible() || m_view->header()->isHidden();
        return state;
    }
    const QModelIndex cell = m_view->model()->index(m_row, 0);
    state.focusable = true;
    state.selectable = true;
    state.selected = m_view->selectionModel()->isSelected(cell);
    state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
    const QRect shown = m_view->visualRect(cell);
    // A row scrolled out of the viewport counts as invisible even while the list itself is shown.
    state.invisible = !m_view->isVisible() || !m_view->viewport()->rect().intersects(shown);
    state.offscreen = state.invisible;
    return state;
}

} // namespace tallowmere

/*
 * Acts on one row of the file list through a popup menu and through Return and Ctrl+Return. A
 * right click reaches showAt, which selects the row under the pointer before the menu opens, and
 * the event filter deals with the keys. Each action then works on the view's selection, so the
 * menu and the keys end in the same methods. What is possible is checked when the menu opens and
 * again when an action runs, since the lock or the result file may have changed in between.
 */
#include "RowMenu.h"

#include "DesktopOpener.h"
#include "FileList.h"
#include "FileListView.h"
#include "PathHelpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>

namespace tallowmere {

RowMenu::RowMenu(FileListView& view, DesktopOpener& opener, std::function<bool()> listLocked)
    : QObject(&view), m_view(view), m_opener(opener), m_listLocked(std::move(listLocked)),
      m_menu(new QMenu(&view))
{
    m_menu->setObjectName(QStringLiteral("RowMenu"));
    m_menu->setAccessibleName(QStringLiteral("Row menu"));
    // The keys beside each entry are the list's own (see eventFilter), not the menu's.
    m_open = m_menu->addAction(QStringLiteral("&Open result\tReturn"), this, &RowMenu::openResult);
    m_show = m_menu->addAction(QStringLiteral("&Show in folder\tCtrl+Return"), this,
                               &RowMenu::showResultInFolder);
    m_menu->addSeparator();
    m_remove =
        m_menu->addAction(QStringLiteral("&Remove from list\tDel"), this, &RowMenu::removeRow);
    m_open->setObjectName(QStringLiteral("OpenResult"));
    m_show->setObjectName(QStringLiteral("ShowInFolder"));
    m_remove->setObjectName(QStringLiteral("RemoveFromList"));
    m_view.setContextMenuPolicy(Qt::CustomContextMenu);
    // A keyboard menu request is caught at the view or its viewport, whichever gets it first; key
    // presses are taken at the view alone.
    m_view.installEventFilter(this);
    m_view.viewport()->installEventFilter(this);
    connect(&m_view, &QWidget::customContextMenuRequested, this, &RowMenu::showAt);
}

void RowMenu::showAt(const QPoint& point)
{
    const int row = m_view.rowAt(point);
    // Rows count from 1, so 0 means that there is no row under the point.
    if (row == 0)
        return;
    // Selecting comes first because selectedResult, asked on the next line, reads the selection.
    m_view.selectRow(row);
    m_open->setEnabled(!selectedResult().isEmpty());
    m_show->setEnabled(m_open->isEnabled());
    m_remove->setEnabled(!m_listLocked());
    m_menu->popup(m_view.viewport()->mapToGlobal(point));
}

bool RowMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The menu key shows the selected row's menu (not the one under the list's middle), or the
    // focused row's when none is selected.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        int row = m_view.selectedRow();
        // The model counts from 0 and the view's row methods from 1: model row 4 is row 5 here.
        if (row == 0 && m_view.currentIndex().isValid())
            row = m_view.currentIndex().row() + 1;
        if (row != 0)
            m_view.showRowMenu(row);
        // Consumed even when there is no row, so that Qt makes no menu request of its own from the
        // key.
        return true;
    }
    // Return opens the selected row's result, Ctrl+Return shows its folder.
    if (watched == &m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the keypad's key. Its keypad modifier does no harm, as only the Ctrl bit is
        // tested.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                showResultInFolder();
            else
                openResult();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString RowMenu::selectedResult() const
{
    const int row = m_view.selectedRow();
    const FileList& list = m_view.fileList();
    // Row 0, no selection, is ruled out before the list is asked for a state.
    if (row == 0 || !FileList::isConverted(list.rowState(row)))
        return {};
    const QString result = list.rowResult(row);
    // A result deleted or moved since its conversion counts as none, which turns off both result
    // entries.
    return fileExists(result) ? result : QString();
}

void RowMenu::openResult()
{
    const QString result = selectedResult();
    if (!result.isEmpty())
        m_opener.open(QUrl::fromLocalFile(result));
}

void RowMenu::showResultInFolder()
{
    const QString result = selectedResult();
    if (!result.isEmpty())
        m_opener.showInFolder(result);
}

void RowMenu::removeRow()
{
    // Asked again here, since a run may lock the list while the menu is open.
    if (!m_listLocked())
        m_view.removeSelectedRow();
}

} // namespace tallowmere
